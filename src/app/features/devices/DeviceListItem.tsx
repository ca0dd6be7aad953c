// One device row: its picture, name, verification and last use, with verify
// and log-out buttons; the whole row toggles its selection.
import { useState } from 'react';
import { LogOut, Monitor, Pencil, ShieldCheck, Smartphone } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { Icon, IconButton, cx } from '../../shared/ui';
import { DeviceNameEditor } from './DeviceNameEditor';
import { deviceKind, lastSeenText, type Device } from './rules';

export interface DeviceListItemProps {
  device: Device;
  verified: boolean;
  selected: boolean;
  verifyBusy: boolean;
  onToggle: () => void;
  onVerify: () => void;
  onLogout: () => void;
  onRename: (name: string) => Promise<void>;
  now: Date;
}

export function DeviceListItem({ device, verified, selected, verifyBusy, onToggle, onVerify, onLogout, onRename, now }: DeviceListItemProps) {
  const { t, language } = useTranslation();
  const [renaming, setRenaming] = useState(false);
  const name = device.display_name ?? t('security.devices_unknown_device');
  const seen = lastSeenText(device.last_seen_ts, now, language);
  const checkId = `vy-device-${device.device_id}`;
  return (
    <li
      className={cx('vy-device', selected && 'vy-device--selected')}
      data-testid="device-row"
      data-device-id={device.device_id}
      onClick={(e) => {
        if (renaming || (e.target as Element).closest('button, input, form')) return;
        onToggle();
      }}
    >
      <input id={checkId} type="checkbox" className="vy-device__check" checked={selected} onChange={onToggle} aria-label={name} />
      <span className={cx('vy-device__icon', verified ? 'vy-device__icon--verified' : 'vy-device__icon--unverified')}>
        <Icon icon={deviceKind(device.display_name, false) === 'phone' ? Smartphone : Monitor} size={20} />
      </span>
      <span className="vy-device__text">
        {renaming ? (
          <DeviceNameEditor name={device.display_name ?? ''} onSave={onRename} onDone={() => setRenaming(false)} />
        ) : (
          <span className="vy-device__name">
            {name}
            {!verified && <span className="vy-device__tag vy-device__tag--warning">{t('security.devices_unverified')}</span>}
          </span>
        )}
        <span className="vy-device__meta">{t('security.devices_last_seen', { time: t(seen.key, seen.values) })}</span>
      </span>
      <span className="vy-device__actions">
        {!renaming && <IconButton icon={Pencil} size="sm" label={t('security.devices_rename')} onClick={() => setRenaming(true)} />}
        {!verified && <IconButton icon={ShieldCheck} size="sm" label={t('security.devices_verify_device')} disabled={verifyBusy} onClick={onVerify} />}
        <IconButton icon={LogOut} size="sm" variant="ghost" label={t('security.devices_log_out_device')} onClick={onLogout} />
      </span>
    </li>
  );
}
