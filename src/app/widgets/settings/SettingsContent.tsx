import type { MatrixClient } from 'matrix-js-sdk';
import { Settings } from 'lucide-react';
import { UpdatesPage } from '../../features/app-update';
import { SecuritySummary } from '../../features/devices';
import { EditProfilePage } from '../../features/profile';
import {
  AboutPage,
  AppearancePage,
  DataStoragePage,
  GeneralPage,
  NotificationsPage,
  PrivacyPage,
  type SettingsPageId,
} from '../../features/settings-screens';
import { useTranslation } from '../../shared/i18n';
import { ErrorBoundary, Icon } from '../../shared/ui';
import { ChooseSection, SettingsPageFrame } from './SettingsPageFrame';
import { SETTINGS_PAGE_TITLES } from './titles';

export interface SettingsContentProps {
  client: MatrixClient;
  page: SettingsPageId | null;
  /** The back arrow: clears the chosen page. */
  onBack(): void;
}

function PageBody({ client, page }: { client: MatrixClient; page: SettingsPageId }) {
  switch (page) {
    case 'general':
      return <GeneralPage />;
    case 'appearance':
      return <AppearancePage />;
    case 'notifications':
      return <NotificationsPage />;
    case 'privacy':
      return <PrivacyPage client={client} />;
    case 'data-storage':
      return <DataStoragePage />;
    case 'security':
      return <SecuritySummary client={client} />;
    case 'updates':
      return <UpdatesPage />;
    case 'about':
      return <AboutPage />;
    case 'edit-profile':
      return <EditProfilePage client={client} />;
    default:
      // "devices" is drawn as the devices page itself, over the main area.
      return null;
  }
}

/** The main area of the "settings" section: the chosen page in its frame. */
export function SettingsContent({ client, page, onBack }: SettingsContentProps) {
  const { t } = useTranslation();
  if (!page) return <ChooseSection icon={<Icon icon={Settings} size={40} strokeWidth={1.6} />} title={t('nav.settings')} />;
  return (
    <SettingsPageFrame title={t(SETTINGS_PAGE_TITLES[page])} onBack={onBack} testId={`settings-page-${page}`}>
      <ErrorBoundary key={page} area={`settings:${page}`} fallback={<p role="alert">{t('common.part_failed')}</p>}>
        <PageBody client={client} page={page} />
      </ErrorBoundary>
    </SettingsPageFrame>
  );
}
