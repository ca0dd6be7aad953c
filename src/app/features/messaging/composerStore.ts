// The page's composer state: each room's draft, reply target and edit, and
// which rooms have a send or an edit save running. Kept per room so that a
// switch never carries a draft into another room and a send that finishes
// after a switch lands in the room it was sent from.
import { useStore } from 'zustand';
import { createStore } from 'zustand/vanilla';
import { EMPTY_DRAFT, createComposerDraftStore, getDraft, type ComposerDraft } from './rules';

export const composerDrafts = createComposerDraftStore();

interface BusyState {
  sending: ReadonlySet<string>;
  savingEdit: ReadonlySet<string>;
}

export const composerBusy = createStore<BusyState>()(() => ({ sending: new Set(), savingEdit: new Set() }));

export function setBusy(kind: keyof BusyState, roomId: string, busy: boolean): void {
  composerBusy.setState((s) => {
    const next = new Set(s[kind]);
    if (busy) next.add(roomId);
    else next.delete(roomId);
    return { [kind]: next } as Partial<BusyState>;
  });
}

/** The draft of one room (an empty draft for none). */
export function useComposerDraft(roomId: string | null | undefined): ComposerDraft {
  return useStore(composerDrafts, (s) => (roomId ? getDraft(s.drafts, roomId) : EMPTY_DRAFT));
}

export function useComposerBusy(kind: keyof BusyState, roomId: string | null | undefined): boolean {
  return useStore(composerBusy, (s) => (roomId ? s[kind].has(roomId) : false));
}
