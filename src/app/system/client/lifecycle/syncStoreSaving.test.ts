import { EventEmitter } from 'node:events';
import { ClientEvent, SyncState, type MatrixClient } from 'matrix-js-sdk';
import { describe, expect, it, vi } from 'vitest';
import { SYNC_SAVE_INTERVAL_MS, keepSyncStoreFresh } from './syncStoreSaving';

describe('keepSyncStoreFresh', () => {
  it('writes once a few seconds after a run of syncs, and at once when the page is hidden', () => {
    vi.useFakeTimers();
    try {
      const emitter = new EventEmitter();
      const client = emitter as unknown as MatrixClient;
      const sync = (state: SyncState) => emitter.emit(ClientEvent.Sync, state);
      const save = vi.fn(async () => undefined);
      const page = Object.assign(new EventTarget(), { visibilityState: 'visible' as DocumentVisibilityState });
      const unbind = keepSyncStoreFresh(client, { save }, { target: page as never });

      for (let i = 0; i < 5; i++) sync(SyncState.Syncing);
      sync(SyncState.Reconnecting);
      expect(save).not.toHaveBeenCalled();
      vi.advanceTimersByTime(SYNC_SAVE_INTERVAL_MS);
      expect(save).toHaveBeenCalledTimes(1);
      expect(save).toHaveBeenCalledWith(true);

      sync(SyncState.Syncing);
      page.visibilityState = 'hidden';
      page.dispatchEvent(new Event('visibilitychange'));
      expect(save).toHaveBeenCalledTimes(2);
      vi.advanceTimersByTime(SYNC_SAVE_INTERVAL_MS);
      expect(save).toHaveBeenCalledTimes(2);

      unbind();
      sync(SyncState.Syncing);
      vi.advanceTimersByTime(SYNC_SAVE_INTERVAL_MS);
      expect(save).toHaveBeenCalledTimes(2);
    } finally {
      vi.useRealTimers();
    }
  });
});
