import type { MatrixEvent } from 'matrix-js-sdk';
import { isDecryptionFailureEvent } from './eventView';

/** Whether an encrypted room's loaded rows include messages that could not be decrypted. */
export function hasDecryptionErrors(isRoomEncrypted: boolean, rows: readonly MatrixEvent[]): boolean {
  return isRoomEncrypted && rows.length > 0 && rows.some((ev) => isDecryptionFailureEvent(ev));
}
