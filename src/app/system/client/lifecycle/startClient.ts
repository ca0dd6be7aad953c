import { SetPresence, type IStartClientOpts, type MatrixClient } from 'matrix-js-sdk';
import { getSettings } from '../../state/settings/settings';

export const SYNC_START_OPTIONS: Readonly<IStartClientOpts> = Object.freeze({
  lazyLoadMembers: true,
  initialSyncLimit: 20,
  threadSupport: true,
});

export function wantedPresence(sharePresence: boolean): SetPresence {
  return sharePresence === false ? SetPresence.Offline : SetPresence.Online;
}

/**
 * Starts the sync loop and announces presence: every sync carries it, and it
 * is also set at once. Presence failures are ignored.
 */
export async function startClient(client: MatrixClient, sharePresence: boolean = getSettings().sharePresence): Promise<void> {
  const presence = wantedPresence(sharePresence);
  await client.startClient({ ...SYNC_START_OPTIONS });
  try {
    await client.setSyncPresence(presence);
  } catch {
    // ignored: presence is best effort
  }
  client.setPresence({ presence }).catch(() => undefined);
}
