// The page's composer state: each room's draft, reply target and edit, and
// which rooms have a send or an edit save running. Kept per room so that a
// switch never carries a draft into another room and a send that finishes
// after a switch lands in the room it was sent from.
import { useStore } from 'zustand';
import { isTeardownStarted } from '../../system/client/lifecycle/logout';
import { createStore } from 'zustand/vanilla';
import { EMPTY_DRAFT, STORED_DRAFTS_KEY, createComposerDraftStore, getDraft, parseStoredDrafts, serializeDrafts, type ComposerDraft, type ComposerDraftStore } from './rules';

export const composerDrafts = createComposerDraftStore();

const DRAFT_SAVE_DELAY_MS = 300;

/**
 * Keeps the drafts in `storage` so that a reload (or a crash of the page)
 * finds them again: read once now, written a moment after each change and
 * when the page goes away. Logging out clears the storage with the rest.
 */
export function keepDraftsAcrossReloads(store: ComposerDraftStore, storage: Storage | null, target: Pick<Window, 'addEventListener'> | null): () => void {
  if (!storage) return () => undefined;
  try {
    const restored = parseStoredDrafts(storage.getItem(STORED_DRAFTS_KEY));
    if (Object.keys(restored).length) store.setState({ drafts: { ...restored, ...store.getState().drafts } });
  } catch {
    // Storage unreadable: start without stored drafts.
  }
  let timer: ReturnType<typeof setTimeout> | null = null;
  const save = () => {
    timer = null;
    // Logging out wipes the storage; nothing of the session may be written back after it.
    if (isTeardownStarted()) return;
    try {
      const value = serializeDrafts(store.getState().drafts);
      if (value === null) storage.removeItem(STORED_DRAFTS_KEY);
      else storage.setItem(STORED_DRAFTS_KEY, value);
    } catch {
      // Storage full or refused: the drafts stay in memory.
    }
  };
  const unsubscribe = store.subscribe((state, previous) => {
    if (state.drafts === previous.drafts || timer) return;
    timer = setTimeout(save, DRAFT_SAVE_DELAY_MS);
  });
  const flush = () => {
    if (timer) {
      clearTimeout(timer);
      save();
    }
  };
  target?.addEventListener('pagehide', flush);
  return () => {
    flush();
    unsubscribe();
  };
}

if (typeof window !== 'undefined') {
  let storage: Storage | null = null;
  try {
    storage = window.localStorage;
  } catch {
    // No storage in this context.
  }
  keepDraftsAcrossReloads(composerDrafts, storage, window);
}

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
