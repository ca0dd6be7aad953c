// The composer's device status in direct chats: a monitor with a tick or a
// cross, opening the device page.
import type { MatrixClient } from 'matrix-js-sdk';
import { MonitorCheck, MonitorX } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { IconButton, cx } from '../../shared/ui';
import { useDeviceVerification } from '../verification';
import { openDevicesPage } from './devicesPageOpener';

export function DeviceStatus({ client, onOpen = openDevicesPage }: { client: MatrixClient; onOpen?: () => void }) {
  const { t } = useTranslation();
  const { isDeviceVerified } = useDeviceVerification(client);
  return (
    <IconButton
      icon={isDeviceVerified ? MonitorCheck : MonitorX}
      size="sm"
      label={t('security.devices_device_verification')}
      className={cx('vy-device-status', isDeviceVerified ? 'vy-device-status--verified' : 'vy-device-status--unverified')}
      data-verified={isDeviceVerified}
      data-testid="device-status"
      onClick={onOpen}
    />
  );
}
