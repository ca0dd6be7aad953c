// The security summary of the settings: device verification, recovery key,
// cross-signing and key backup, and the number of devices.
import type { MatrixClient } from 'matrix-js-sdk';

export interface SecuritySummaryProps {
  client: MatrixClient;
}

export function SecuritySummary(_props: SecuritySummaryProps) {
  return <section data-testid="security-summary" />;
}
