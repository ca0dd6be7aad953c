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
