import type { MatrixClient } from 'matrix-js-sdk';
import { UserRound } from 'lucide-react';
import { QrCodePage, SharePage } from '../../features/profile';
import { useTranslation } from '../../shared/i18n';
import { ErrorBoundary, Icon } from '../../shared/ui';
import { SettingsContent } from './SettingsContent';
import { ChooseSection, SettingsPageFrame } from './SettingsPageFrame';

export type ProfilePageId = 'edit' | 'qr-code' | 'share';

export interface ProfileContentProps {
  client: MatrixClient;
  page: ProfilePageId | null;
  onBack(): void;
}

/** The main area of the "profile" section; "edit" is the settings page "edit-profile". */
export function ProfileContent({ client, page, onBack }: ProfileContentProps) {
  const { t } = useTranslation();
  if (page === 'edit') return <SettingsContent client={client} page="edit-profile" onBack={onBack} />;
  if (!page) return <ChooseSection icon={<Icon icon={UserRound} size={40} strokeWidth={1.6} />} title={t('nav.profile')} />;
  return (
    <SettingsPageFrame title={page === 'qr-code' ? t('profile.my_qr_code') : t('profile.share_profile')} onBack={onBack} testId={`profile-page-${page}`}>
      <ErrorBoundary key={page} area={`profile:${page}`} fallback={<p role="alert">{t('common.part_failed')}</p>}>
        {page === 'qr-code' ? <QrCodePage client={client} /> : <SharePage client={client} />}
      </ErrorBoundary>
    </SettingsPageFrame>
  );
}
