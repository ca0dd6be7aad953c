// The chat area's inline form for entering the recovery key or passphrase.
// Both fields hide what is typed until revealed.
import { useEffect, useRef, useState, type FormEvent } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import { Eye, EyeOff, X } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { Button, IconButton, LinkButton, SegmentedControl, Text, TextField } from '../../shared/ui';
import { unlockWithRecovery, type RecoveryMethod } from '../../system/crypto';
import { recoveryErrorText } from './errorText';
import { VERIFIED_CLOSE_DELAY_MS } from './rules';
import './recovery-key.css';

export interface RecoveryKeyFormProps {
  client: MatrixClient;
  onClose: () => void;
  /** After a successful entry (keys restored from the backup where possible). */
  onRestored: () => void;
  /** "Forgot your key?": offered when given. */
  onForgotKey?: () => void;
  /** Replaces the unlock (tests). */
  unlock?: (text: string, method: RecoveryMethod) => Promise<void>;
}

export function RecoveryKeyForm({ client, onClose, onRestored, onForgotKey, unlock }: RecoveryKeyFormProps) {
  const { t } = useTranslation();
  const [method, setMethod] = useState<RecoveryMethod>('key');
  const [text, setText] = useState('');
  const [reveal, setReveal] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [success, setSuccess] = useState(false);
  const closeTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(closeTimer.current), []);

  const trimmed = text.trim();
  const submit = async (e?: FormEvent) => {
    e?.preventDefault();
    if (busy || trimmed === '' || success) return;
    setBusy(true);
    setError(null);
    try {
      await (unlock ? unlock(trimmed, method) : unlockWithRecovery(client, trimmed, method));
      setText('');
      setSuccess(true);
      onRestored();
      closeTimer.current = setTimeout(onClose, VERIFIED_CLOSE_DELAY_MS);
    } catch (err) {
      console.warn('[RecoveryKey] Unlocking this device failed:', err instanceof Error ? err.name : 'unknown');
      setError(recoveryErrorText(err, t('recovery_key.verify_failed')));
    } finally {
      setBusy(false);
    }
  };

  const choose = (next: RecoveryMethod) => {
    setMethod(next);
    setText('');
    setError(null);
    setReveal(false);
  };

  const isKey = method === 'key';
  return (
    <form className="vy-recovery-form" aria-label={t('recovery_key.title')} data-testid="recovery-key-form" onSubmit={(e) => void submit(e)} noValidate>
      <div className="vy-recovery-form__header">
        <Text as="h3" size="md" weight="semibold">
          {t('recovery_key.title')}
        </Text>
        <IconButton icon={X} size="sm" label={t('common.close')} onClick={onClose} />
      </div>
      <SegmentedControl
        legend={t('recovery_key.method')}
        hideLegend
        value={method}
        onChange={choose}
        disabled={busy}
        options={[
          { value: 'key', label: t('recovery_key.tab_key') },
          { value: 'passphrase', label: t('recovery_key.tab_passphrase') },
        ]}
      />
      <TextField
        key={method}
        label={isKey ? t('recovery_key.tab_key') : t('recovery_key.tab_passphrase')}
        hideLabel
        type={reveal ? 'text' : 'password'}
        autoComplete="off"
        spellCheck={false}
        placeholder={isKey ? t('recovery_key.key_placeholder') : t('recovery_key.passphrase_placeholder')}
        value={text}
        readOnly={busy}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Escape') {
            e.preventDefault();
            e.stopPropagation();
            onClose();
          }
        }}
        trailing={
          <IconButton
            icon={reveal ? EyeOff : Eye}
            size="sm"
            label={reveal ? t('recovery_key.hide') : t('recovery_key.show')}
            aria-pressed={reveal}
            onClick={() => setReveal((r) => !r)}
          />
        }
        error={error ?? undefined}
        data-autofocus
        autoFocus
      />
      {success && (
        <Text as="p" tone="success" role="status">
          {t('recovery_key.device_verified')}
        </Text>
      )}
      <div className="vy-recovery-form__actions">
        {onForgotKey && (
          <LinkButton
            onClick={() => {
              onClose();
              onForgotKey();
            }}
          >
            {t('recovery_key.forgot')}
          </LinkButton>
        )}
        <Button type="submit" disabled={trimmed === '' || success} loading={busy}>
          {busy ? t('recovery_key.verifying') : t('recovery_key.verify')}
        </Button>
      </div>
    </form>
  );
}
