import type { MatrixClient } from 'matrix-js-sdk';
import { AtSign, Check, Link2, Share2, UserRound } from 'lucide-react';
import { avatarUrlFromMxc, ownDisplayName, useOwnProfile } from '../../entities/room';
import { MATRIX_LINK_BASE } from '../../shared/config/endpoints';
import { useTranslation } from '../../shared/i18n';
import { Avatar, Button, Icon } from '../../shared/ui';
import { useAuthenticatedMedia } from '../../system/matrix';
import { createLogger } from '../../system/observability/logger';
import { matrixUri, profileLink } from './rules';
import { useCopied } from './useCopied';
import './profile.css';

const log = createLogger('Profile');

/** Opens the platform's share sheet, or copies the link where there is none. A cancelled share is no failure. */
export async function shareProfile(
  data: { title: string; text: string; url: string },
  share: ((data: ShareData) => Promise<void>) | undefined,
  copyLink: () => void,
): Promise<void> {
  if (!share) {
    copyLink();
    return;
  }
  try {
    await share(data);
  } catch (error) {
    if (error instanceof Error && error.name === 'AbortError') return;
    log.warn('Share failed:', error);
  }
}

/** "Share Profile": the share sheet and three values to copy. */
export function SharePage({ client, linkBase = MATRIX_LINK_BASE }: { client: MatrixClient; linkBase?: string }) {
  const { t } = useTranslation();
  const profile = useOwnProfile(client);
  const name = ownDisplayName(profile, t('profile.user_fallback'));
  const avatarUrl = useAuthenticatedMedia(client, avatarUrlFromMxc(client, profile.avatarMxc, 80));
  const link = profileLink(linkBase, profile.userId);
  const { copied, copy } = useCopied();

  const rows = [
    { id: 'user-id', label: t('profile.copy_user_id_row'), value: profile.userId, icon: UserRound },
    { id: 'link', label: t('profile.copy_profile_link'), value: link, icon: Link2 },
    { id: 'uri', label: t('profile.copy_matrix_uri'), value: matrixUri(profile.userId), icon: AtSign },
  ];

  return (
    <div className="vy-profile-page">
      <Avatar name={name} src={avatarUrl} size={80} decorative />
      <h2 className="vy-profile-page__name">{name}</h2>
      <p className="vy-profile-page__id">{profile.userId}</p>
      <Button
        before={<Icon icon={Share2} size={16} />}
        onClick={() =>
          void shareProfile(
            { title: name, text: t('profile.share_text', { name, userId: profile.userId }), url: link },
            typeof navigator.share === 'function' ? (data) => navigator.share(data) : undefined,
            () => copy('share', link),
          )
        }
      >
        {copied === 'share' ? t('profile.link_copied') : t('profile.share')}
      </Button>
      <ul className="vy-copy-rows">
        {rows.map((row) => (
          <li key={row.id}>
            <button type="button" className="vy-copy-row" onClick={() => copy(row.id, row.value)}>
              <Icon icon={row.icon} size={18} />
              <span className="vy-copy-row__text">
                <span className="vy-copy-row__label">{row.label}</span>
                <span className="vy-copy-row__value">{row.value}</span>
              </span>
              {copied === row.id && (
                <span className="vy-copy-row__tick" aria-label={t('profile.copied')}>
                  <Icon icon={Check} size={18} />
                </span>
              )}
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}
