// Messages between the page and the backup decryption worker.

/** The encrypted part of one backed-up session. */
export interface BackedUpSessionData {
  ephemeral: string;
  mac: string;
  ciphertext: string;
}

export interface BackedUpSession {
  roomId: string;
  sessionId: string;
  data: BackedUpSessionData;
}

export type BackupDecryptRequest =
  | { type: 'load' }
  | { type: 'key'; key: string }
  | { type: 'decrypt'; id: number; sessions: BackedUpSession[] }
  | { type: 'close' };

export type BackupDecryptResponse =
  | { type: 'ready' }
  | { type: 'failed'; reason: string }
  | { type: 'decrypted'; id: number; keys: Record<string, unknown>[]; failures: number };
