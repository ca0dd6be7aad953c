import { useStore } from 'zustand';
import { createJSONStorage, persist, type StateStorage } from 'zustand/middleware';
import { createStore, type StoreApi } from 'zustand/vanilla';
import { buildNavigationHash, fromHistoryState, toHistoryState } from './historyUrl';
import {
  NAVIGATION_DEFAULTS,
  isControlSection,
  type InlinePanelProps,
  type NavigationState,
  type NavigationStore,
} from './types';

export const NAVIGATION_STORAGE_KEY = 'veyra-navigation';
export const NAVIGATION_STORAGE_VERSION = 0;

export type HistoryPort = Pick<History, 'pushState' | 'replaceState'>;
export type PopStateTarget = Pick<Window, 'addEventListener' | 'removeEventListener'>;

export interface NavigationEnvironment {
  /** Persistent key-value storage; `null` keeps nothing across restarts. Defaults to localStorage. */
  storage?: StateStorage | null;
  /** Browser history to mirror into; `null` mirrors nothing. Defaults to window.history. */
  history?: HistoryPort | null;
  /** Where "popstate" is heard. Defaults to window. */
  popStateTarget?: PopStateTarget | null;
  /** URL of a history entry; the readable hash by default (hash routing may need another form). */
  buildUrl?: (state: NavigationState) => string;
  /** Runs a callback on the next turn of the event loop. */
  nextTurn?: (callback: () => void) => void;
}

type HistoryAction = 'push' | 'replace' | 'none';

let urlBuilder: (state: NavigationState) => string = buildNavigationHash;

/**
 * Sets how stores without their own `buildUrl` write history URLs (hash
 * routing needs the router's fragment kept); null restores the readable hash.
 */
export function setNavigationUrlBuilder(builder: ((state: NavigationState) => string) | null): void {
  urlBuilder = builder ?? buildNavigationHash;
}

const noStorage: StateStorage = { getItem: () => null, setItem: () => {}, removeItem: () => {} };

function browserStorage(): StateStorage | null {
  try {
    return typeof localStorage !== 'undefined' ? localStorage : null;
  } catch {
    return null; // storage blocked by the web view's privacy settings
  }
}

function emptyPanel(): Pick<NavigationState, 'inlinePanel' | 'inlinePanelProps' | 'panelStack'> {
  return { inlinePanel: null, inlinePanelProps: {}, panelStack: [] };
}

/** Persisted fields, validated: anything odd in storage falls back to the defaults. */
function mergePersisted(persisted: unknown, current: NavigationStore): NavigationStore {
  if (!persisted || typeof persisted !== 'object') return current;
  const p = persisted as { activeSection?: unknown; selectedRoomId?: unknown };
  const activeSection = isControlSection(p.activeSection) ? p.activeSection : current.activeSection;
  return {
    ...current,
    activeSection,
    selectedSettingsSection: activeSection === 'settings' ? 'general' : null,
    selectedRoomId: typeof p.selectedRoomId === 'string' && p.selectedRoomId !== '' ? p.selectedRoomId : null,
  };
}

/**
 * The room written to storage: the selected room only once it has drawn, so
 * a room that crashes while opening is not reopened at the next start.
 */
export function persistedRoomId(state: Pick<NavigationState, 'selectedRoomId' | '_drawnRoomId'>): string | null {
  return state.selectedRoomId !== null && state.selectedRoomId === state._drawnRoomId ? state.selectedRoomId : null;
}

export function createNavigationStore(env: NavigationEnvironment = {}): StoreApi<NavigationStore> {
  const storage = env.storage === undefined ? browserStorage() : env.storage;
  const history = env.history === undefined ? (typeof window !== 'undefined' ? window.history : null) : env.history;
  const popStateTarget = env.popStateTarget === undefined ? (typeof window !== 'undefined' ? window : null) : env.popStateTarget;
  const buildUrl = env.buildUrl ?? ((state: NavigationState) => urlBuilder(state));
  const nextTurn = env.nextTurn ?? ((callback: () => void) => void setTimeout(callback, 0));
  let removeListener: (() => void) | null = null;

  return createStore<NavigationStore>()(
    persist(
      (set, get) => {
        const record = (action: HistoryAction): void => {
          const state = get();
          if (action === 'none' || !history) return;
          // While a history step is being applied nothing may add an entry; replacing is always fine.
          if (action === 'push' && state._isRestoringFromHistory) return;
          try {
            const entry = toHistoryState(state);
            if (action === 'push') history.pushState(entry, '', buildUrl(state));
            else history.replaceState(entry, '', buildUrl(state));
          } catch (error) {
            console.warn('[Navigation] Could not update the browser history:', error);
          }
        };

        const openPanel = (type: NavigationState['inlinePanel'], props: InlinePanelProps | undefined): void => {
          set({ inlinePanel: type, inlinePanelProps: props ?? {}, panelStack: [] });
          record(type !== null ? 'push' : 'none');
        };

        return {
          ...NAVIGATION_DEFAULTS,

          setActiveSection(section) {
            const previous = get().activeSection;
            set({
              activeSection: section,
              selectedSettingsSection: section === 'settings' ? 'general' : null,
              selectedRoomId: null,
              ...emptyPanel(),
            });
            record(section !== previous ? 'push' : 'none');
          },

          selectRoom(roomId) {
            const previous = get().selectedRoomId;
            set({ selectedRoomId: roomId, ...emptyPanel() });
            if (roomId && roomId !== previous) record('push');
            else if (!roomId && previous) record('replace');
          },

          openInlinePanel(type, props) {
            openPanel(type, props as InlinePanelProps | undefined);
          },

          pushPanel(type, props) {
            const { inlinePanel, inlinePanelProps, panelStack } = get();
            if (!inlinePanel) {
              openPanel(type, props as InlinePanelProps | undefined);
              return;
            }
            set({
              panelStack: [...panelStack, { type: inlinePanel, props: inlinePanelProps }],
              inlinePanel: type,
              inlinePanelProps: (props as InlinePanelProps | undefined) ?? {},
            });
            record('push');
          },

          goBackPanel() {
            const { panelStack } = get();
            const previous = panelStack[panelStack.length - 1];
            if (previous) {
              set({ inlinePanel: previous.type, inlinePanelProps: previous.props, panelStack: panelStack.slice(0, -1) });
            } else {
              set(emptyPanel());
            }
            record('replace');
          },

          closeInlinePanel() {
            set(emptyPanel());
            record('replace');
          },

          markRoomDrawn(roomId) {
            if (get().selectedRoomId === roomId && get()._drawnRoomId !== roomId) set({ _drawnRoomId: roomId });
          },

          forgetRoomAfterCrash() {
            set({ selectedRoomId: null, _drawnRoomId: null, ...emptyPanel() });
          },

          initBrowserHistoryListener() {
            if (removeListener || !popStateTarget) return () => {};
            record('replace');
            const onPopState = (event: PopStateEvent): void => {
              set({ ...fromHistoryState(event.state), panelStack: [], _isRestoringFromHistory: true });
              nextTurn(() => set({ _isRestoringFromHistory: false }));
            };
            popStateTarget.addEventListener('popstate', onPopState as EventListener);
            const remove = (): void => {
              if (removeListener !== remove) return;
              popStateTarget.removeEventListener('popstate', onPopState as EventListener);
              removeListener = null;
            };
            removeListener = remove;
            return remove;
          },
        };
      },
      {
        name: NAVIGATION_STORAGE_KEY,
        version: NAVIGATION_STORAGE_VERSION,
        storage: createJSONStorage(() => storage ?? noStorage),
        partialize: (state) => ({ activeSection: state.activeSection, selectedRoomId: persistedRoomId(state) }),
        merge: (persisted, current) => mergePersisted(persisted, current),
      },
    ),
  );
}

/** The page's one navigation store. */
export const navigationStore = createNavigationStore();

/**
 * Subscribes a component to a slice of the navigation state; also carries the
 * store's `getState`, `setState` and `subscribe` for code outside components
 * (`useNavigationStore.getState().selectRoom(id)`).
 */
export const useNavigationStore = Object.assign(
  <T>(selector: (state: NavigationStore) => T): T => useStore(navigationStore, selector),
  navigationStore,
);
