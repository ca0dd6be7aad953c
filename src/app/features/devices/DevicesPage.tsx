// The device page: this device, the account's other devices, and unlocking
// this device with the recovery key.
import type { MatrixClient } from 'matrix-js-sdk';

export interface DevicesPageProps {
  client: MatrixClient;
  onClose?: () => void;
}

export function DevicesPage(_props: DevicesPageProps) {
  return <section data-testid="devices-page" />;
}
