// The dialog that replaces the recovery key: a warning, the authentication
// the server asks for, and the new key shown once.
import { useState } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import { KeyRound } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { Button, Dialog, Icon, Notice, Text } from '../../shared/ui';
import { toBrandedRecoveryKey } from '../../system/crypto';
import { UIAPrompt } from '../uia';
import { copyRecoveryKey } from './clipboard';
import { recoveryErrorText } from './errorText';
import { resetRecoveryKey } from './recoverySequences';
import { closeRecoveryKeyDialog, recoveryKeyDialog, useRecoveryKeyDialog } from './recoveryKeyDialogStore';
import { COPIED_FEEDBACK_MS } from './rules';
import './recovery-key.css';

/** Runs the reset from the dialog, keeping the dialog's state current. */
export async function runRecoveryKeyReset(client: MatrixClient, texts: { gone: string; failed: string }): Promise<void> {
  const set = recoveryKeyDialog.setState;
  if (recoveryKeyDialog.getState().busy) return;
  set({ busy: true, error: null });
  try {
    const key = await resetRecoveryKey(client, {
      show: (action) => set({ action, mode: action ? 'uia' : 'reset' }),
      isLive: () => recoveryKeyDialog.getState().open,
      goneMessage: texts.gone,
    });
    set({ busy: false, action: null, mode: 'newKey', newKey: toBrandedRecoveryKey(key) });
  } catch (error) {
    console.warn('[RecoveryKey] Resetting the recovery key failed:', error instanceof Error ? error.message : error);
    set({ busy: false, action: null, mode: 'reset', error: recoveryErrorText(error, texts.failed) });
  }
}

export function RecoveryKeyModal({ client, reload = () => window.location.reload() }: { client: MatrixClient; reload?: () => void }) {
  const { t } = useTranslation();
  const state = useRecoveryKeyDialog((s) => s);
  const [copied, setCopied] = useState(false);
  if (!state.open) return null;

  const close = () => void closeRecoveryKeyDialog();
  const generate = () => void runRecoveryKeyReset(client, { gone: t('recovery_key.auth_failed_reset'), failed: t('recovery_key.reset_failed') });
  const copy = async () => {
    if (!state.newKey) return;
    if (await copyRecoveryKey(state.newKey)) {
      setCopied(true);
      setTimeout(() => setCopied(false), COPIED_FEEDBACK_MS);
    }
  };

  if (state.mode === 'newKey' && state.newKey) {
    return (
      <Dialog
        open
        size="md"
        title={t('recovery_key.new_key_title')}
        description={t('recovery_key.new_key_text')}
        media={<Icon icon={KeyRound} size={28} />}
        closeOnBackdrop={false}
        showClose={false}
        actions={
          <>
            <Button variant="secondary" onClick={() => void copy()}>
              {copied ? t('recovery_key.copied') : t('recovery_key.copy_to_clipboard')}
            </Button>
            <Button
              onClick={() => {
                closeRecoveryKeyDialog();
                reload();
              }}
            >
              {t('recovery_key.done')}
            </Button>
          </>
        }
      >
        <output className="vy-recovery-key__value vy-recovery-key__value--selectable" data-testid="new-recovery-key">
          {state.newKey}
        </output>
      </Dialog>
    );
  }

  if (state.mode === 'uia' && state.action) {
    return (
      <Dialog open size="md" title={t('recovery_key.uia_title')} description={t('recovery_key.uia_text')} onClose={close} closeOnBackdrop={false}>
        <UIAPrompt
          action={state.action}
          userId={client.getSafeUserId()}
          baseUrl={client.getHomeserverUrl()}
          unsupported={
            <Text as="p" tone="danger" role="alert">
              {t('recovery_key.auth_not_supported')}
            </Text>
          }
        />
      </Dialog>
    );
  }

  return (
    <Dialog
      open
      size="md"
      title={t('recovery_key.reset_title')}
      description={t('recovery_key.reset_text')}
      media={<Icon icon={KeyRound} size={28} />}
      onClose={close}
      actions={
        <>
          <Button variant="secondary" onClick={close} disabled={state.busy}>
            {t('common.cancel')}
          </Button>
          <Button variant="danger" onClick={generate} loading={state.busy}>
            {state.busy ? t('recovery_key.generating') : t('recovery_key.generate')}
          </Button>
        </>
      }
    >
      <Notice tone="warning">{t('recovery_key.reset_warning')}</Notice>
      {state.error && (
        <Text as="p" tone="danger" role="alert" className="vy-recovery-key__error">
          {state.error}
        </Text>
      )}
    </Dialog>
  );
}
