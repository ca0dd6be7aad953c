// When the user is asked to set up or enter a recovery key. The watcher reads
// the engine's secret-storage status once the initial sync is complete and
// when the default key changes, opens the prompt at most once per client,
// and remembers a closed prompt as dismissed for that user.
import { ClientEvent, type MatrixClient, type MatrixEvent } from 'matrix-js-sdk';
import type { SecretStorageStatus } from 'matrix-js-sdk/lib/crypto-api';
import { DEFAULT_KEY_EVENT, readDefaultKeyId } from './secretStorageAccountData';

export const SETUP_DISMISSED_KEY = 'io.veyra.secretStorage.setupDismissed';
export const RESTORE_DISMISSED_KEY = 'io.veyra.secretStorage.restoreDismissed';

export type SecretStoragePromptMode = 'setup' | 'restore';

export interface PromptFacts {
  hasCrypto: boolean;
  initialSyncComplete: boolean;
  /** The default key id in account data. */
  accountDefaultKeyId: string | null;
  /** The engine's last status; null when none was read or reading failed. */
  status: Pick<SecretStorageStatus, 'ready' | 'defaultKeyId'> | null;
  checking: boolean;
}

export function needsSetup(f: PromptFacts): boolean {
  return f.hasCrypto && f.initialSyncComplete && !f.accountDefaultKeyId && !f.status?.defaultKeyId && !f.checking;
}

export function needsRestore(f: PromptFacts): boolean {
  return f.hasCrypto && f.initialSyncComplete && Boolean(f.accountDefaultKeyId) && f.status !== null && !f.status.ready && !f.checking;
}

export interface Dismissals {
  setup: boolean;
  restore: boolean;
}

/** Which prompt to open now, if any. Setup goes first. */
export function promptToOpen(f: PromptFacts, dismissed: Dismissals, panelOpen: boolean, promptShown: boolean): SecretStoragePromptMode | null {
  if (panelOpen || promptShown) return null;
  if (needsSetup(f) && !dismissed.setup) return 'setup';
  if (needsRestore(f) && !dismissed.restore) return 'restore';
  return null;
}

/**
 * The dismissals after a shown prompt was closed: the need that still holds
 * is dismissed (setup before restore); a resolved need marks nothing. A
 * dismissed setup with a default key in place dismisses restore too.
 */
export function dismissalsAfterClose(f: PromptFacts, dismissed: Dismissals): Dismissals {
  const next = { ...dismissed };
  if (needsSetup(f)) next.setup = true;
  else if (needsRestore(f)) next.restore = true;
  if (next.setup && f.accountDefaultKeyId) next.restore = true;
  return next;
}

type FlagStorage = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

export function readDismissals(storage: FlagStorage | null, userId: string | null): Dismissals {
  if (!userId || !storage) return { setup: false, restore: false };
  try {
    return {
      setup: storage.getItem(`${SETUP_DISMISSED_KEY}:${userId}`) === 'true',
      restore: storage.getItem(`${RESTORE_DISMISSED_KEY}:${userId}`) === 'true',
    };
  } catch {
    return { setup: false, restore: false };
  }
}

export function writeDismissals(storage: FlagStorage | null, userId: string | null, dismissed: Dismissals): void {
  if (!storage || !userId) return;
  try {
    for (const [key, on] of [[SETUP_DISMISSED_KEY, dismissed.setup], [RESTORE_DISMISSED_KEY, dismissed.restore]] as const) {
      if (on) storage.setItem(`${key}:${userId}`, 'true');
      else storage.removeItem(`${key}:${userId}`);
    }
  } catch {
    // Storage refused: the prompt may come back on a later start.
  }
}

export interface PromptWatcherDeps {
  openPrompt(mode: SecretStoragePromptMode): void;
  /** Whether any inline panel is open. */
  isPanelOpen(): boolean;
  /** Calls back when the open panel changes; returns the unsubscription. */
  subscribePanel(listener: () => void): () => void;
  storage?: FlagStorage | null;
}

/** Clients that showed a prompt: one per client lifetime, even when the watcher restarts. */
const promptShownFor = new WeakSet<MatrixClient>();

/** Starts the watcher for `client`; returns its stop. */
export function watchSecretStoragePrompt(client: MatrixClient, deps: PromptWatcherDeps): () => void {
  const storage = deps.storage === undefined ? (typeof localStorage === 'undefined' ? null : localStorage) : deps.storage;
  const userId = client.getUserId();
  let dismissed = readDismissals(storage, userId);
  if (!userId) writeDismissals(storage, userId, dismissed);
  let status: PromptFacts['status'] = null;
  let checking = false;
  let promptShown = promptShownFor.has(client);
  let closeRecorded = promptShown;
  let stopped = false;
  let readSeq = 0;

  const facts = (): PromptFacts => ({
    hasCrypto: Boolean(client.getCrypto()),
    initialSyncComplete: client.isInitialSyncComplete(),
    accountDefaultKeyId: readDefaultKeyId(client),
    status,
    checking,
  });

  const decide = () => {
    if (stopped) return;
    const f = facts();
    const panelOpen = deps.isPanelOpen();
    if (promptShown && !panelOpen && !closeRecorded) {
      closeRecorded = true;
      const next = dismissalsAfterClose(f, dismissed);
      if (next.setup !== dismissed.setup || next.restore !== dismissed.restore) {
        dismissed = next;
        writeDismissals(storage, userId, dismissed);
      }
      return;
    }
    const mode = promptToOpen(f, dismissed, panelOpen, promptShown);
    if (mode) {
      promptShown = true;
      promptShownFor.add(client);
      deps.openPrompt(mode);
    }
  };

  const readStatus = async () => {
    const crypto = client.getCrypto();
    const seq = ++readSeq;
    checking = true;
    let next: PromptFacts['status'] = null;
    try {
      if (crypto) next = await crypto.getSecretStorageStatus();
    } catch (error) {
      console.warn('[SecretStorage] Failed to read the secret-storage status:', error);
    }
    if (stopped || seq !== readSeq) return;
    status = next;
    checking = false;
    decide();
  };

  let syncDone = client.isInitialSyncComplete();
  const onSync = () => {
    if (syncDone || !client.isInitialSyncComplete()) return;
    syncDone = true;
    void readStatus();
  };
  const onAccountData = (event: MatrixEvent) => {
    if (event.getType() === DEFAULT_KEY_EVENT) void readStatus();
  };
  client.on(ClientEvent.Sync, onSync);
  client.on(ClientEvent.AccountData, onAccountData);
  const unsubscribePanel = deps.subscribePanel(decide);
  void readStatus();

  return () => {
    stopped = true;
    client.removeListener(ClientEvent.Sync, onSync);
    client.removeListener(ClientEvent.AccountData, onAccountData);
    unsubscribePanel();
  };
}
