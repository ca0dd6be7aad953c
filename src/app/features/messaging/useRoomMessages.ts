// React wiring of the room message model and of the automatic key-backup
// restore of the chat area.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useStore } from 'zustand';
import type { MatrixClient, Room } from 'matrix-js-sdk';
import { isEventTombstoned } from '../../system/matrix';
import { useSettingsStore } from '../../system/state/settings';
import { restoreSessionBackupAndDecrypt } from '../../system/crypto';
import { RoomMessagesModel, type RoomMessagesState } from './roomMessages';

export interface RoomMessages extends RoomMessagesState {
  model: RoomMessagesModel;
}

/** The model of the chat area, showing `room`; it ends (and forgets its loaded rooms) on unmount. */
export function useRoomMessages(client: MatrixClient, room: Room | null): RoomMessages {
  const [model] = useState(
    () =>
      new RoomMessagesModel(client, {
        isTombstoned: isEventTombstoned,
        showReadReceipts: () => useSettingsStore.getState().settings.showReadReceipts,
      }),
  );
  // Opened (and switched) before the browser paints, so the first paint
  // already holds the room's rows and the old room never flashes.
  useLayoutEffect(() => model.open(room), [model, room]);
  useEffect(() => () => model.close(), [model]);
  const state = useStore(model.store);
  return { ...state, model };
}

export interface BackupRestoreState {
  /** A restore finished during this chat area's life (here or automatically). */
  restoreDone: boolean;
  markRestoreDone: () => void;
}

/**
 * Once per chat area, when the room shows decryption errors and this device
 * holds the backup key, restores from the key backup. Without a key nothing
 * happens, and the check runs again when the error state changes.
 */
export function useAutoBackupRestore(client: MatrixClient, showsDecryptionErrors: boolean): BackupRestoreState {
  const attempted = useRef(false);
  const [restoreDone, setRestoreDone] = useState(false);
  useEffect(() => {
    if (!showsDecryptionErrors || attempted.current) return;
    const crypto = client.getCrypto();
    if (!crypto) {
      attempted.current = true;
      return;
    }
    let live = true;
    void (async () => {
      const key = await crypto.getSessionBackupPrivateKey().catch(() => null);
      if (!key || !live || attempted.current) return;
      attempted.current = true;
      try {
        await restoreSessionBackupAndDecrypt(client);
      } catch (err) {
        console.info('Backup restore failed:', err);
      }
      if (live) setRestoreDone(true);
    })();
    return () => {
      live = false;
    };
  }, [client, showsDecryptionErrors]);
  return { restoreDone, markRestoreDone: () => setRestoreDone(true) };
}

/** Whether this device holds the key-backup key, read once when the chat area opens. */
export function useBackupKeyOnDevice(client: MatrixClient): [boolean, (value: boolean) => void] {
  const [onDevice, setOnDevice] = useState(false);
  useEffect(() => {
    let live = true;
    client
      .getCrypto()
      ?.getSessionBackupPrivateKey()
      .then((key) => live && setOnDevice(key !== null))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [client]);
  return [onDevice, setOnDevice];
}
