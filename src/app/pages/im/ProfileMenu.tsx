import { useEffect, useState } from 'react';
import { Check, Copy, LogOut, QrCode, Share2, UserPen } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { Avatar, Icon, IconButton, cx } from '../../shared/ui';
import type { ProfilePage } from './screenState';

export interface ProfileMenuProps {
  userId: string;
  userName: string;
  avatarUrl?: string;
  page: ProfilePage | null;
  onPage: (page: ProfilePage) => void;
  onLogout: () => void;
}

const ENTRIES: { page: ProfilePage; labelKey: string; icon: typeof UserPen }[] = [
  { page: 'edit', labelKey: 'profile.edit_profile', icon: UserPen },
  { page: 'qr-code', labelKey: 'profile.my_qr_code', icon: QrCode },
  { page: 'share', labelKey: 'profile.share_profile', icon: Share2 },
];

/** The "profile" section's sidebar: who is signed in, the profile pages and "Log Out". */
export function ProfileMenu({ userId, userName, avatarUrl, page, onPage, onLogout }: ProfileMenuProps) {
  const { t } = useTranslation();
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), 2000);
    return () => clearTimeout(timer);
  }, [copied]);

  const copy = () => {
    navigator.clipboard
      ?.writeText(userId)
      .then(() => setCopied(true))
      .catch((error: unknown) => console.warn('[PageIM] Failed to copy the user id:', error));
  };

  return (
    <div className="vy-sidebar">
      <div className="vy-profile-card">
        <Avatar name={userName} src={avatarUrl} size={80} decorative />
        <h1 className="vy-profile-card__name">{userName}</h1>
        <div className="vy-profile-card__id">
          <span className="vy-profile-card__id-text">{userId}</span>
          <IconButton icon={copied ? Check : Copy} label={copied ? t('profile.copied') : t('profile.copy_user_id')} size="sm" onClick={copy} />
        </div>
      </div>
      <ul className="vy-side-menu" aria-label={t('nav.profile')}>
        {ENTRIES.map((entry) => (
          <li key={entry.page}>
            <button
              type="button"
              className={cx('vy-side-menu__item', page === entry.page && 'vy-side-menu__item--active')}
              aria-current={page === entry.page ? 'page' : undefined}
              onClick={() => onPage(entry.page)}
            >
              <Icon icon={entry.icon} size={18} />
              {t(entry.labelKey)}
            </button>
          </li>
        ))}
        <li className="vy-side-menu__divider" aria-hidden="true" />
        <li>
          <button type="button" className="vy-side-menu__item vy-side-menu__item--danger" onClick={onLogout}>
            <Icon icon={LogOut} size={18} />
            {t('profile.log_out')}
          </button>
        </li>
      </ul>
    </div>
  );
}
