// The notes app keeps its notes in a private encrypted room of the user's
// own; before the app loads, the client makes sure that room exists.
import { EventType, Preset, type MatrixClient } from 'matrix-js-sdk';
import { isRecord } from '../../shared/utils/values';
import { createLogger } from '../observability/logger';

export const NOTES_VAULT_TYPE = 'veyrasys.notes.vault.v1';

const log = createLogger('VeyraSys Notes');

export function parseVaultPointer(content: unknown): string | null {
  return isRecord(content) && typeof content.roomId === 'string' && content.roomId !== '' ? content.roomId : null;
}

let pending: Promise<string | null> | null = null;

/** The vault room's id (created when missing), or null when that failed (logged; the app still loads). */
export function ensureNotesVaultRoom(client: MatrixClient): Promise<string | null> {
  // Two instances loading at once must not create two rooms.
  pending ??= createOrFind(client).finally(() => {
    pending = null;
  });
  return pending;
}

async function createOrFind(client: MatrixClient): Promise<string | null> {
  const loose = client as unknown as {
    getAccountData(type: string): { getContent(): unknown } | undefined;
    setAccountData(type: string, content: Record<string, unknown>): Promise<unknown>;
  };
  try {
    const existing = parseVaultPointer(loose.getAccountData(NOTES_VAULT_TYPE)?.getContent());
    if (existing && client.getRoom(existing)?.getMyMembership() === 'join') return existing;
    const reply = await client.createRoom({
      preset: Preset.TrustedPrivateChat,
      is_direct: false,
      name: 'Notes Vault',
      topic: 'Personal notes (encrypted)',
      initial_state: [
        { type: EventType.RoomEncryption, state_key: '', content: { algorithm: 'm.megolm.v1.aes-sha2' } },
        { type: EventType.RoomGuestAccess, state_key: '', content: { guest_access: 'forbidden' } },
      ],
    });
    if (!reply?.room_id) throw new Error('Notes Vault room creation failed');
    await loose.setAccountData(NOTES_VAULT_TYPE, { v: 1, roomId: reply.room_id, createdAt: new Date().toISOString() });
    return reply.room_id;
  } catch (error) {
    log.warn('Could not prepare the notes vault:', error);
    return null;
  }
}
