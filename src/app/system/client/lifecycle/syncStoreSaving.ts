// How often the cached sync state is written. The library writes it at most
// every five minutes; a start from the stored state (a reload, a crash of the
// page, a start while the server is unreachable) would then miss up to five
// minutes of messages the user had already seen. The store runs in a worker,
// so writing after every few seconds of new syncs costs the page nothing.
import { ClientEvent, SyncState, type MatrixClient } from 'matrix-js-sdk';

/** The shortest time between two writes. */
export const SYNC_SAVE_INTERVAL_MS = 5000;

interface Saver {
  save(force?: boolean): Promise<void>;
}

/** Writes the store a moment after syncs and when the page is hidden. Returns the unbinder. */
export function keepSyncStoreFresh(
  client: MatrixClient,
  store: Saver = client.store as unknown as Saver,
  { target = typeof document !== 'undefined' ? document : null, setTimer = setTimeout, clearTimer = clearTimeout }: { target?: Pick<Document, 'addEventListener' | 'removeEventListener' | 'visibilityState'> | null; setTimer?: typeof setTimeout; clearTimer?: typeof clearTimeout } = {},
): () => void {
  let timer: ReturnType<typeof setTimeout> | null = null;
  const write = () => {
    timer = null;
    store.save(true).catch(() => undefined);
  };
  const onSync = (state: SyncState) => {
    if (state !== SyncState.Syncing || timer) return;
    timer = setTimer(write, SYNC_SAVE_INTERVAL_MS);
  };
  const onVisibility = () => {
    if (target?.visibilityState !== 'hidden') return;
    if (timer) clearTimer(timer);
    write();
  };
  client.on(ClientEvent.Sync, onSync);
  target?.addEventListener('visibilitychange', onVisibility);
  return () => {
    client.removeListener(ClientEvent.Sync, onSync);
    target?.removeEventListener('visibilitychange', onVisibility);
    if (timer) clearTimer(timer);
  };
}
