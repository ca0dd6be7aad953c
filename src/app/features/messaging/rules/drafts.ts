// Per-room composer state. The text being written, the reply target and the
// edit belong to the room they were started in: switching rooms shows each
// room its own draft, and a send that fails puts its text back into the room
// it was sent from, not into whichever room is open by then.
import { createStore, type StoreApi } from 'zustand/vanilla';

export interface EditDraft {
  eventId: string;
  text: string;
}

export interface ComposerDraft {
  text: string;
  /** Id of the event being replied to. */
  replyToEventId: string | null;
  edit: EditDraft | null;
}

export type ComposerDrafts = Readonly<Record<string, ComposerDraft>>;

export const EMPTY_DRAFT: ComposerDraft = Object.freeze({ text: '', replyToEventId: null, edit: null });

function isEmpty(d: ComposerDraft): boolean {
  return d.text === '' && d.replyToEventId === null && d.edit === null;
}

export function getDraft(drafts: ComposerDrafts, roomId: string): ComposerDraft {
  return drafts[roomId] ?? EMPTY_DRAFT;
}

/** The drafts with one room's draft changed; empty drafts are dropped. */
export function patchDraft(drafts: ComposerDrafts, roomId: string, patch: Partial<ComposerDraft>): ComposerDrafts {
  const next = { ...getDraft(drafts, roomId), ...patch };
  const out = { ...drafts };
  if (isEmpty(next)) delete out[roomId];
  else out[roomId] = next;
  return out;
}

export interface ComposerDraftState {
  drafts: ComposerDrafts;
  setText(roomId: string, text: string): void;
  setReplyTarget(roomId: string, eventId: string | null): void;
  startEdit(roomId: string, eventId: string, text: string): void;
  setEditText(roomId: string, text: string): void;
  /** Leaves edit mode (cancelled, unchanged or saved). */
  endEdit(roomId: string): void;
  /** The field is cleared as the send starts. */
  takeTextForSend(roomId: string): string;
  /** The send succeeded: the reply target is done. */
  sendSucceeded(roomId: string): void;
  /** The send failed: its text goes back into that room's field, the reply target stays. */
  sendFailed(roomId: string, typedText: string): void;
  clearRoom(roomId: string): void;
  reset(): void;
}

export type ComposerDraftStore = StoreApi<ComposerDraftState>;

export function createComposerDraftStore(): ComposerDraftStore {
  return createStore<ComposerDraftState>()((set, get) => {
    const patch = (roomId: string, p: Partial<ComposerDraft>) => set((s) => ({ drafts: patchDraft(s.drafts, roomId, p) }));
    return {
      drafts: {},
      setText: (roomId, text) => patch(roomId, { text }),
      setReplyTarget: (roomId, replyToEventId) => patch(roomId, { replyToEventId }),
      startEdit: (roomId, eventId, text) => patch(roomId, { edit: { eventId, text } }),
      setEditText: (roomId, text) => {
        const edit = getDraft(get().drafts, roomId).edit;
        if (edit) patch(roomId, { edit: { ...edit, text } });
      },
      endEdit: (roomId) => patch(roomId, { edit: null }),
      takeTextForSend: (roomId) => {
        const text = getDraft(get().drafts, roomId).text;
        patch(roomId, { text: '' });
        return text;
      },
      sendSucceeded: (roomId) => patch(roomId, { replyToEventId: null }),
      sendFailed: (roomId, typedText) => patch(roomId, { text: typedText }),
      clearRoom: (roomId) => set((s) => ({ drafts: patchDraft(s.drafts, roomId, EMPTY_DRAFT) })),
      reset: () => set({ drafts: {} }),
    };
  });
}

// -- kept across reloads -------------------------------------------------------

/** What is kept of the drafts in the page's storage: each room's text and reply target. */
export const STORED_DRAFTS_KEY = 'veyra_composer_drafts';
export const MAX_STORED_DRAFTS = 200;
export const MAX_STORED_DRAFT_LENGTH = 20_000;

interface StoredDraft {
  text?: string;
  replyToEventId?: string;
}

/** The drafts as they are stored (edits are not kept: the edited message may have changed by the next start). */
export function serializeDrafts(drafts: ComposerDrafts): string | null {
  const out: Record<string, StoredDraft> = {};
  let count = 0;
  for (const [roomId, draft] of Object.entries(drafts)) {
    if (count >= MAX_STORED_DRAFTS) break;
    const stored: StoredDraft = {};
    if (draft.text !== '') stored.text = draft.text.slice(0, MAX_STORED_DRAFT_LENGTH);
    if (draft.replyToEventId) stored.replyToEventId = draft.replyToEventId;
    if (stored.text === undefined && stored.replyToEventId === undefined) continue;
    out[roomId] = stored;
    count += 1;
  }
  return count === 0 ? null : JSON.stringify(out);
}

/** Reads stored drafts; anything malformed is left out, never thrown. */
export function parseStoredDrafts(raw: string | null): ComposerDrafts {
  if (!raw) return {};
  let value: unknown;
  try {
    value = JSON.parse(raw);
  } catch {
    return {};
  }
  if (!value || typeof value !== 'object' || Array.isArray(value)) return {};
  const out: Record<string, ComposerDraft> = {};
  let count = 0;
  for (const [roomId, entry] of Object.entries(value as Record<string, unknown>)) {
    if (count >= MAX_STORED_DRAFTS) break;
    if (!roomId.startsWith('!') || !entry || typeof entry !== 'object') continue;
    const { text, replyToEventId } = entry as Record<string, unknown>;
    const draft: ComposerDraft = {
      text: typeof text === 'string' ? text.slice(0, MAX_STORED_DRAFT_LENGTH) : '',
      replyToEventId: typeof replyToEventId === 'string' && replyToEventId.startsWith('$') ? replyToEventId : null,
      edit: null,
    };
    if (draft.text === '' && draft.replyToEventId === null) continue;
    out[roomId] = draft;
    count += 1;
  }
  return out;
}
