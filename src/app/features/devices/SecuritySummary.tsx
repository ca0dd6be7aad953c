// The security summary of the settings: device verification, recovery key,
// cross-signing and key backup, and the devices, each in a collapsible
// section with the action it offers.
import { useEffect, useState, type ReactNode } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import { ChevronDown } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { Icon, Spinner, cx } from '../../shared/ui';
import { handleChangeRecoveryKey } from '../recovery-key';
import { loadSecurityStatus } from './deviceSecurity';
import { openDevicesPage } from './devicesPageOpener';
import { otherDeviceCount, SECURITY_STATUS_DEFAULTS, type SecurityStatus } from './rules';
import './devices.css';

export interface SecuritySummaryProps {
  client: MatrixClient;
  /** Opens the recovery key dialog for a new key (default: the messenger's dialog). */
  onOpenRecoveryKey?: () => void;
  /** Opens the device page (default: the messenger's device page). */
  onOpenDevices?: () => void;
  /** Offered as "Verify this device" while this device is not verified. */
  onSetUpVerification?: () => void;
}

interface RowProps {
  title: string;
  text?: string;
  action?: { label: string; onClick: () => void };
  tone?: 'ok' | 'warn';
}

function Row({ title, text, action, tone }: RowProps) {
  const content = (
    <>
      <span className="vy-security__row-title">{title}</span>
      {text && <span className="vy-security__row-text">{text}</span>}
    </>
  );
  if (action) {
    return (
      <button type="button" className={cx('vy-security__row', 'vy-security__row--action', tone && `vy-security__row--${tone}`)} onClick={action.onClick}>
        <span className="vy-security__row-body">{content}</span>
        <span className="vy-security__row-action">{action.label}</span>
      </button>
    );
  }
  return <div className={cx('vy-security__row', tone && `vy-security__row--${tone}`)}>{<span className="vy-security__row-body">{content}</span>}</div>;
}

function Section({ id, title, initiallyOpen = false, children }: { id: string; title: string; initiallyOpen?: boolean; children: ReactNode }) {
  const [open, setOpen] = useState(initiallyOpen);
  return (
    <section className="vy-security__section" data-testid={`security-section-${id}`}>
      <h3 className="vy-security__heading">
        <button type="button" className="vy-devices__toggle" aria-expanded={open} aria-controls={`vy-security-${id}`} onClick={() => setOpen(!open)}>
          <Icon icon={ChevronDown} size={16} className={cx('vy-devices__chevron', !open && 'vy-devices__chevron--closed')} />
          {title}
        </button>
      </h3>
      {open && (
        <div id={`vy-security-${id}`} className="vy-security__rows">
          {children}
        </div>
      )}
    </section>
  );
}

export function SecuritySummary({ client, onOpenRecoveryKey = handleChangeRecoveryKey, onOpenDevices = openDevicesPage, onSetUpVerification }: SecuritySummaryProps) {
  const { t } = useTranslation();
  const [status, setStatus] = useState<SecurityStatus | null>(null);
  useEffect(() => {
    let live = true;
    void loadSecurityStatus(client).then((s) => live && setStatus(s));
    return () => {
      live = false;
    };
  }, [client]);
  if (!status) {
    return (
      <div className="vy-security vy-security--loading" data-testid="security-summary">
        <Spinner label={t('common.loading')} />
      </div>
    );
  }
  const s = status ?? SECURITY_STATUS_DEFAULTS;
  return (
    <div className="vy-security" data-testid="security-summary">
      <Section id="device" title={t('security.device_status')} initiallyOpen>
        <Row
          title={s.deviceVerified ? t('security.device_verified') : t('security.device_not_verified')}
          text={s.deviceVerified ? t('security.device_verified_text') : t('security.device_not_verified_text')}
          tone={s.deviceVerified ? 'ok' : 'warn'}
          action={!s.deviceVerified && onSetUpVerification ? { label: t('security.verify_this_device'), onClick: onSetUpVerification } : undefined}
        />
      </Section>
      <Section id="recovery" title={t('security.recovery_key')}>
        <Row
          title={s.secretStorageReady ? t('security.recovery_configured') : t('security.recovery_not_configured')}
          text={t('security.recovery_text')}
          tone={s.secretStorageReady ? 'ok' : 'warn'}
          action={{ label: s.secretStorageReady ? t('security.change_key') : t('security.create_key'), onClick: onOpenRecoveryKey }}
        />
      </Section>
      <Section id="cross-signing" title={t('security.cross_signing')}>
        <Row
          title={s.crossSigningReady ? t('security.cross_signing_active') : t('security.cross_signing_not_configured')}
          text={t('security.cross_signing_text')}
          tone={s.crossSigningReady ? 'ok' : 'warn'}
        />
        <Row title={s.keyBackupEnabled ? t('security.backup_enabled') : t('security.backup_disabled')} tone={s.keyBackupEnabled ? 'ok' : 'warn'} />
      </Section>
      <Section id="devices" title={t('security.devices')}>
        <Row title={t('security.current_device')} text={t('security.other_devices', { count: otherDeviceCount(s) })} action={{ label: t('security.manage_devices'), onClick: onOpenDevices }} />
      </Section>
      <Section id="advanced" title={t('security.advanced')}>
        <Row title={t('security.export_keys')} text={t('security.export_keys_text')} />
        <Row title={t('security.reset_identity')} text={t('security.reset_identity_text')} />
      </Section>
    </div>
  );
}
