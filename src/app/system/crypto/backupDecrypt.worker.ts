// Decrypts room keys downloaded from the key backup, off the page's main
// thread, with the crypto engine's own backup decryption key. The page sends
// the key once, then batches of backed-up sessions; each batch comes back as
// the session exports to import (sessions that fail to decrypt are counted).
/// <reference lib="webworker" />
import { BackupDecryptionKey, initAsync } from '@matrix-org/matrix-sdk-crypto-wasm';
import type { BackupDecryptRequest, BackupDecryptResponse } from './backupDecryptProtocol';

declare const self: DedicatedWorkerGlobalScope;

let key: BackupDecryptionKey | null = null;

function post(message: BackupDecryptResponse): void {
  self.postMessage(message);
}

self.onmessage = async (event: MessageEvent<BackupDecryptRequest>) => {
  const message = event.data;
  if (message.type === 'load') {
    // Compiles the engine's code ahead; a failure shows when the key comes.
    await initAsync().catch(() => undefined);
    return;
  }
  if (message.type === 'key') {
    try {
      await initAsync();
      key?.free();
      key = BackupDecryptionKey.fromBase64(message.key);
      post({ type: 'ready' });
    } catch (error) {
      post({ type: 'failed', reason: error instanceof Error ? error.name : 'error' });
    }
    return;
  }
  if (message.type === 'decrypt') {
    const keys: Record<string, unknown>[] = [];
    let failures = 0;
    for (const session of message.sessions) {
      try {
        const data = session.data;
        const decrypted = JSON.parse(key!.decryptV1(data.ephemeral, data.mac, data.ciphertext)) as Record<string, unknown>;
        keys.push({ ...decrypted, session_id: session.sessionId, room_id: session.roomId });
      } catch {
        failures += 1;
      }
    }
    post({ type: 'decrypted', id: message.id, keys, failures });
    return;
  }
  key?.free();
  key = null;
  self.close();
};
