// The settings pages that are only switches, and the appearance page.
import { Check } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { Icon } from '../../shared/ui';
import { PAGE_SWITCHES } from './rules';
import { SettingsGroup, SettingSwitch } from './SettingSwitch';

export function GeneralPage() {
  return (
    <SettingsGroup>
      {PAGE_SWITCHES.general.map((binding) => (
        <SettingSwitch key={binding.key} binding={binding} />
      ))}
    </SettingsGroup>
  );
}

export function NotificationsPage() {
  const { t } = useTranslation();
  return (
    <SettingsGroup title={t('settings.notification_settings')} id="vy-settings-notifications">
      {PAGE_SWITCHES.notifications.map((binding) => (
        <SettingSwitch key={binding.key} binding={binding} />
      ))}
    </SettingsGroup>
  );
}

export function AppearancePage() {
  const { t } = useTranslation();
  return (
    <SettingsGroup title={t('settings.theme')} id="vy-settings-theme">
      <div className="vy-theme-row" aria-current="true">
        <span className="vy-theme-row__swatch" aria-hidden="true" />
        <span className="vy-theme-row__name">{t('settings.theme_name')}</span>
        <span className="vy-theme-row__active">
          <Icon icon={Check} size={16} />
          {t('settings.theme_active')}
        </span>
      </div>
      <p className="vy-settings-note">{t('settings.more_themes')}</p>
    </SettingsGroup>
  );
}
