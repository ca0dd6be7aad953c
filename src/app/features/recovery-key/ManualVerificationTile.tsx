// Entering the recovery key (or passphrase) for the account's default key,
// as the restore prompt offers it.
import { useState, type FormEvent } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import type { SecretStorageKeyDescription } from 'matrix-js-sdk/lib/secret-storage';
import { useTranslation } from '../../shared/i18n';
import { Eye, EyeOff } from 'lucide-react';
import { Button, IconButton, SegmentedControl, Text, TextField } from '../../shared/ui';
import { applyRecoveryKey, checkRecoveryInput, passphraseParameters, type RecoveryMethod } from '../../system/crypto';
import { recoveryErrorText } from './errorText';
import './recovery-key.css';

export interface ManualVerificationTileProps {
  client: MatrixClient;
  keyId: string;
  description: SecretStorageKeyDescription;
  onSuccess: () => void;
}

export function ManualVerificationTile({ client, keyId, description, onSuccess }: ManualVerificationTileProps) {
  const { t } = useTranslation();
  const hasPassphrase = passphraseParameters(description) !== null;
  const [method, setMethod] = useState<RecoveryMethod>('key');
  const [text, setText] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [verified, setVerified] = useState(false);
  const [reveal, setReveal] = useState(false);

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (busy || text.trim() === '') return;
    setBusy(true);
    setError(null);
    try {
      const checked = await checkRecoveryInput(client, { keyId, description }, method === 'key' ? text.trim() : text, method);
      setText('');
      await applyRecoveryKey(client, checked);
      setVerified(true);
      onSuccess();
    } catch (err) {
      setError(
        recoveryErrorText(err, t('secret_storage.unknown_error'), {
          wrong_key: t('secret_storage.invalid_key'),
          wrong_passphrase: t('secret_storage.invalid_passphrase'),
        }),
      );
    } finally {
      setBusy(false);
    }
  };

  const label = method === 'key' ? t('secret_storage.method_key') : t('secret_storage.method_passphrase');
  return (
    <form className="vy-recovery-tile" onSubmit={(e) => void submit(e)} noValidate data-testid="manual-verification">
      <Text as="h3" size="lg" weight="semibold">
        {t('secret_storage.verify_manually')}
      </Text>
      <Text as="p" tone="muted">
        {t('secret_storage.select_method')}
      </Text>
      {hasPassphrase && (
        <SegmentedControl
          legend={t('secret_storage.select_method')}
          hideLegend
          value={method}
          onChange={(m) => {
            setMethod(m);
            setText('');
            setError(null);
            setReveal(false);
          }}
          options={[
            { value: 'key', label: t('secret_storage.method_key') },
            { value: 'passphrase', label: t('secret_storage.method_passphrase') },
          ]}
          disabled={busy}
        />
      )}
      <TextField
        label={label}
        type={reveal ? 'text' : 'password'}
        autoComplete="off"
        spellCheck={false}
        value={text}
        readOnly={busy}
        onChange={(e) => setText(e.target.value)}
        trailing={
          <IconButton
            icon={reveal ? EyeOff : Eye}
            size="sm"
            label={reveal ? t('secret_storage.hide') : t('secret_storage.show')}
            aria-pressed={reveal}
            onClick={() => setReveal((r) => !r)}
          />
        }
        error={error ?? undefined}
        data-autofocus
      />
      {verified && (
        <Text as="p" tone="success" role="status">
          {t('secret_storage.device_verified')}
        </Text>
      )}
      <div className="vy-recovery-setup__actions">
        <Button type="submit" loading={busy} disabled={text.trim() === ''}>
          {t('secret_storage.verify')}
        </Button>
      </div>
    </form>
  );
}
