// The device page's status row: whether this device is verified, and the
// recovery key or passphrase input that verifies it.
import { useEffect, useRef, useState, type FormEvent } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import { Eye, EyeOff, ShieldAlert, ShieldCheck } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { Button, Icon, IconButton, SegmentedControl, Text, TextField, cx } from '../../shared/ui';
import type { RecoveryMethod } from '../../system/crypto';
import { recoveryErrorText } from '../recovery-key';
import { performRecoveryVerification } from './deviceSecurity';

/** How long "Device verified! Reloading..." shows before the page reloads. */
export const VERIFIED_RELOAD_DELAY_MS = 1500;
/** What a recovery key looks like, for the placeholder. */
export const SAMPLE_RECOVERY_KEY = 'EsTc LW2K PGiF wKEA 3As5 g5c4 BXwk qeeJ ZJV8 Q9fu gUMN UE4d';

export interface SecurityStatusSectionProps {
  client: MatrixClient;
  status: 'unknown' | 'verified' | 'unverified';
  secretStorageExists: boolean;
  onSetup: () => void;
  reload?: () => void;
}

export function SecurityStatusSection({ client, status, secretStorageExists, onSetup, reload = () => window.location.reload() }: SecurityStatusSectionProps) {
  const { t } = useTranslation();
  const [inputShown, setInputShown] = useState(false);
  const [method, setMethod] = useState<RecoveryMethod>('key');
  const [text, setText] = useState('');
  const [reveal, setReveal] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [success, setSuccess] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);

  const verified = status === 'verified';
  const description = verified
    ? t('security.devices_verified_desc')
    : secretStorageExists
      ? t('security.devices_unverified_desc_key')
      : t('security.devices_unverified_desc_setup');

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (busy || text.trim() === '' || success) return;
    setBusy(true);
    setError(null);
    try {
      await performRecoveryVerification(client, text, method);
      setText('');
      setSuccess(true);
      timer.current = setTimeout(reload, VERIFIED_RELOAD_DELAY_MS);
    } catch (err) {
      console.warn('[Devices] Verifying this device failed:', err instanceof Error ? err.name : 'unknown');
      setError(recoveryErrorText(err, t('security.devices_verification_failed'), { no_passphrase: t('security.devices_no_passphrase') }));
    } finally {
      setBusy(false);
    }
  };

  return (
    <section className="vy-devices__section" aria-labelledby="vy-devices-status">
      <h3 id="vy-devices-status" className="vy-devices__heading">
        {t('security.devices_security_status')}
      </h3>
      <div className={cx('vy-devices__status', verified ? 'vy-devices__status--verified' : 'vy-devices__status--unverified')} data-testid="device-security-status">
        <Icon icon={verified ? ShieldCheck : ShieldAlert} size={22} />
        <span className="vy-devices__status-text">
          <span className="vy-devices__status-title">{verified ? t('security.devices_device_verified') : t('security.devices_device_not_verified')}</span>
          <span className="vy-devices__status-desc">{description}</span>
        </span>
        {!verified && status !== 'unknown' && !inputShown && (
          <Button size="sm" onClick={() => (secretStorageExists ? setInputShown(true) : onSetup())}>
            {secretStorageExists ? t('security.devices_verify') : t('security.devices_setup')}
          </Button>
        )}
      </div>
      {inputShown && (!verified || success) && (
        <form className="vy-devices__recovery" onSubmit={(e) => void submit(e)} noValidate data-testid="device-recovery-input">
          <SegmentedControl
            legend={t('security.devices_recovery_method')}
            hideLegend
            value={method}
            disabled={busy}
            onChange={(m) => {
              setMethod(m);
              setText('');
              setError(null);
              setReveal(false);
            }}
            options={[
              { value: 'key', label: t('security.devices_tab_key') },
              { value: 'passphrase', label: t('security.devices_tab_passphrase') },
            ]}
          />
          <TextField
            key={method}
            label={method === 'key' ? t('security.devices_tab_key') : t('security.devices_tab_passphrase')}
            hideLabel
            type={reveal ? 'text' : 'password'}
            autoComplete="off"
            spellCheck={false}
            placeholder={method === 'key' ? SAMPLE_RECOVERY_KEY : t('security.devices_passphrase_placeholder')}
            value={text}
            readOnly={busy}
            onChange={(e) => setText(e.target.value)}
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
            autoFocus
          />
          {success && (
            <Text as="p" tone="success" role="status">
              {t('security.devices_verified_reloading')}
            </Text>
          )}
          <div className="vy-devices__recovery-actions">
            <Button type="submit" loading={busy} disabled={text.trim() === '' || success}>
              {busy ? t('security.devices_verifying') : t('security.devices_verify')}
            </Button>
          </div>
        </form>
      )}
    </section>
  );
}
