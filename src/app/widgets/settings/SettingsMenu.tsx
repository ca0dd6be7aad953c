import type { MatrixClient } from 'matrix-js-sdk';
import { Bell, Download, Info, Laptop, Lock, Palette, Settings2, ShieldCheck, HardDrive } from 'lucide-react';
import { avatarUrlFromMxc, useOwnProfile } from '../../entities/room';
import { menuUserName, settingsMenuPages, type SettingsPageId } from '../../features/settings-screens';
import { useTranslation } from '../../shared/i18n';
import { getNativeReleaseLabel, supportsNativeAppUpdate } from '../../shared/platform';
import { Avatar, Icon, cx, type IconComponent } from '../../shared/ui';
import { useAuthenticatedMedia } from '../../system/matrix';
import { SETTINGS_PAGE_TITLES } from './titles';
import './settings.css';

const ICONS: Record<Exclude<SettingsPageId, 'edit-profile'>, IconComponent> = {
  general: Settings2,
  appearance: Palette,
  notifications: Bell,
  privacy: Lock,
  'data-storage': HardDrive,
  devices: Laptop,
  security: ShieldCheck,
  updates: Download,
  about: Info,
};

export interface SettingsMenuProps {
  client: MatrixClient;
  page: SettingsPageId | null;
  onPage(page: SettingsPageId): void;
  /** Defaults to whether this build has the native updater. */
  showUpdates?: boolean;
}

/** The "settings" section's sidebar: who is signed in, then the pages. */
export function SettingsMenu({ client, page, onPage, showUpdates = supportsNativeAppUpdate() }: SettingsMenuProps) {
  const { t } = useTranslation();
  const profile = useOwnProfile(client);
  const name = menuUserName(profile.displayName, profile.userId);
  const avatarUrl = useAuthenticatedMedia(client, avatarUrlFromMxc(client, profile.avatarMxc, 48));
  const release = getNativeReleaseLabel();
  return (
    <div className="vy-sidebar vy-settings-menu">
      <header className="vy-settings-menu__header">
        <Avatar name={name} src={avatarUrl} size={48} decorative />
        <div className="vy-settings-menu__who">
          <h1 className="vy-settings-menu__name">{name}</h1>
          <p className="vy-settings-menu__id">{profile.userId}</p>
        </div>
      </header>
      <nav aria-label={t('nav.settings')}>
        <ul className="vy-side-menu">
          {settingsMenuPages(showUpdates).map((id) => {
            const icon = ICONS[id as keyof typeof ICONS];
            const second = (id === 'updates' || id === 'about') && release ? release : null;
            return (
              <li key={id}>
                <button
                  type="button"
                  className={cx('vy-side-menu__item', page === id && 'vy-side-menu__item--active')}
                  aria-current={page === id ? 'page' : undefined}
                  onClick={() => onPage(id)}
                >
                  <Icon icon={icon} size={18} />
                  <span className="vy-settings-menu__label">
                    {t(SETTINGS_PAGE_TITLES[id])}
                    {second && <span className="vy-settings-menu__second">{second}</span>}
                  </span>
                </button>
              </li>
            );
          })}
        </ul>
      </nav>
    </div>
  );
}
