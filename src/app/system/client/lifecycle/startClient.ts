import { SetPresence, type IStartClientOpts, type MatrixClient } from 'matrix-js-sdk';
import { getSettings } from '../../state/settings/settings';
import { navigationStore } from '../../state/navigation/navigationStore';
import { startSlidingSync, type OpenRoomSource } from './slidingSync';
import { chooseSyncMode, type SyncMode } from './slidingSyncRules';
import { isRefusedBy, noteSettingAtStart, readSlidingSyncSetting, recordSlidingSyncRefused } from './slidingSyncSetting';

export const SYNC_START_OPTIONS: Readonly<IStartClientOpts> = Object.freeze({
  lazyLoadMembers: true,
  initialSyncLimit: 20,
  threadSupport: true,
});

export function wantedPresence(sharePresence: boolean): SetPresence {
  return sharePresence === false ? SetPresence.Offline : SetPresence.Online;
}

let modeInUse: SyncMode | null = null;

/** The sync this page's client runs on (null before the start). */
export function syncModeInUse(): SyncMode | null {
  return modeInUse;
}

const navigationOpenRoom: OpenRoomSource = {
  get: () => navigationStore.getState().selectedRoomId,
  subscribe: (listener) =>
    navigationStore.subscribe((state, previous) => {
      if (state.selectedRoomId !== previous.selectedRoomId) listener(state.selectedRoomId);
    }),
};

/** The server's versions as the client knows them now (the stored answer on a warm start), or null. */
async function currentVersions(client: MatrixClient) {
  try {
    return await client.getVersions();
  } catch {
    return null;
  }
}

/**
 * Starts the sync loop — sliding sync where the device setting asks for it
 * and the homeserver offers it, the classic sync otherwise — and announces
 * presence: every sync carries it, and it is also set at once. Presence
 * failures are ignored.
 */
export async function startClient(client: MatrixClient, sharePresence: boolean = getSettings().sharePresence): Promise<void> {
  const presence = wantedPresence(sharePresence);
  const setting = readSlidingSyncSetting();
  noteSettingAtStart(setting.enabled);
  const refused = isRefusedBy(setting, client.baseUrl);
  const mode = setting.enabled && !refused ? chooseSyncMode({ enabled: true, refused, versions: await currentVersions(client) }) : 'classic';
  // Next time, the classic sync starts from its cache at once.
  const refuse = () => recordSlidingSyncRefused(client.baseUrl);
  if (setting.enabled && !refused && mode === 'classic') refuse();
  modeInUse = mode;
  if (mode === 'sliding') {
    const run = await startSlidingSync(client, { ...SYNC_START_OPTIONS }, { openRoom: navigationOpenRoom, onRefused: refuse });
    void run.settled.then((settled) => (modeInUse = settled));
  } else {
    await client.startClient({ ...SYNC_START_OPTIONS });
  }
  try {
    await client.setSyncPresence(presence);
  } catch {
    // ignored: presence is best effort
  }
  client.setPresence({ presence }).catch(() => undefined);
}
