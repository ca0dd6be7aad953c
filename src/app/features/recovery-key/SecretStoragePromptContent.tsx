// The prompt the secret-storage watcher opens: set up a recovery key, or
// enter the one made on another device, reset it, or go on without history.
import { useState, type ReactNode } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import { AlertTriangle, KeyRound, ShieldCheck } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { Button, Icon, Notice, Spinner, Text } from '../../shared/ui';
import { useDefaultSecretStorageKeyId, useSecretStorageKeyDescription } from '../../system/crypto';
import { DeviceVerificationSetupContent } from './DeviceVerificationSetupContent';
import { ManualVerificationTile } from './ManualVerificationTile';
import { initialPromptMode, type PromptInitialMode, type PromptMode } from './rules';
import './recovery-key.css';

export interface SecretStoragePromptContentProps {
  client: MatrixClient;
  onComplete: () => void;
  initialMode?: PromptInitialMode;
}

function InfoScreen({ icon, title, text, children, tone }: { icon: typeof KeyRound; title: string; text: string; children: ReactNode; tone?: 'warning' }) {
  return (
    <div className="vy-recovery-setup vy-recovery-setup--center">
      <span className={tone === 'warning' ? 'vy-recovery-prompt__icon vy-recovery-prompt__icon--warning' : 'vy-recovery-prompt__icon'}>
        <Icon icon={icon} size={32} />
      </span>
      <Text as="h3" size="lg" weight="semibold">
        {title}
      </Text>
      <Text as="p" tone="muted">
        {text}
      </Text>
      {children}
    </div>
  );
}

export function SecretStoragePromptContent({ client, onComplete, initialMode }: SecretStoragePromptContentProps) {
  const { t } = useTranslation();
  const defaultKeyId = useDefaultSecretStorageKeyId(client);
  const description = useSecretStorageKeyDescription(client, defaultKeyId);
  const [mode, setMode] = useState<PromptMode>(() => initialPromptMode(initialMode, defaultKeyId !== null));

  let body: ReactNode;
  switch (mode) {
    case 'setupInfo':
      body = (
        <InfoScreen icon={KeyRound} title={t('secret_storage.setup_title')} text={t('secret_storage.setup_info_text')}>
          <Notice tone="info">{t('secret_storage.setup_info_box')}</Notice>
          <div className="vy-recovery-prompt__actions">
            <Button onClick={() => setMode('setupCreate')} data-autofocus>
              {t('secret_storage.create_key')}
            </Button>
            <Button variant="ghost" onClick={onComplete}>
              {t('secret_storage.skip_for_now')}
            </Button>
          </div>
        </InfoScreen>
      );
      break;
    case 'setupCreate':
    case 'restoreReset':
      body = (
        <DeviceVerificationSetupContent
          client={client}
          onComplete={(finished) => (finished ? onComplete() : setMode(mode === 'setupCreate' ? 'setupInfo' : 'restoreInfo'))}
        />
      );
      break;
    case 'restoreInfo':
      body = (
        <InfoScreen icon={ShieldCheck} title={t('secret_storage.restore_title')} text={t('secret_storage.restore_text')}>
          <div className="vy-recovery-prompt__actions">
            <Button onClick={() => setMode('restoreEnter')} data-autofocus>
              {t('secret_storage.enter_key')}
            </Button>
            <Button variant="secondary" onClick={() => setMode('restoreReset')}>
              {t('secret_storage.reset_and_create')}
            </Button>
            <Button variant="ghost" size="sm" onClick={() => setMode('restoreSkipConfirm')}>
              {t('secret_storage.continue_without_history')}
            </Button>
          </div>
        </InfoScreen>
      );
      break;
    case 'restoreEnter':
      body =
        defaultKeyId && description ? (
          <ManualVerificationTile client={client} keyId={defaultKeyId} description={description} onSuccess={onComplete} />
        ) : (
          <Spinner />
        );
      break;
    case 'restoreSkipConfirm':
      body = (
        <InfoScreen icon={AlertTriangle} tone="warning" title={t('secret_storage.warning')} text={t('secret_storage.skip_warning')}>
          <div className="vy-recovery-prompt__actions">
            <Button variant="danger" onClick={onComplete}>
              {t('secret_storage.continue_without_history')}
            </Button>
            <Button variant="secondary" onClick={() => setMode('restoreInfo')} data-autofocus>
              {t('common.back')}
            </Button>
          </div>
        </InfoScreen>
      );
      break;
  }
  return (
    <div className="vy-recovery-prompt" data-testid="secret-storage-prompt" data-mode={mode}>
      {body}
    </div>
  );
}
