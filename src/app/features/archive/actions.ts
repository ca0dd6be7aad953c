// What the room menu's "Archive" does besides the list: a room archived
// without a room rule of its own is muted as well (unarchiving keeps the mute).
import type { MatrixClient } from 'matrix-js-sdk';
import { applyPushRuleChanges, planArchiveMute, pushRulesOf } from '../../system/state/unread';
import { archiveStore } from './store';

/** Archives or unarchives the room; false when the archive is not available for changes. */
export function toggleArchive(client: MatrixClient, roomId: string, store = archiveStore): boolean {
  const state = store.getState();
  if (state.isArchived(roomId)) return state.unarchiveRoom(roomId);
  if (!state.archiveRoom(roomId)) return false;
  applyPushRuleChanges(client, planArchiveMute(roomId, pushRulesOf(client))).catch((error: unknown) =>
    console.error('Failed to auto-mute archived room:', error),
  );
  return true;
}
