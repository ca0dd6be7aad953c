import { describe, expect, it, vi } from 'vitest';
import { EventEmitter } from 'node:events';
import { ClientEvent, type MatrixClient } from 'matrix-js-sdk';
import {
  dismissalsAfterClose,
  needsRestore,
  needsSetup,
  promptToOpen,
  readDismissals,
  watchSecretStoragePrompt,
  type PromptFacts,
} from './secretStoragePrompt';

const base: PromptFacts = { hasCrypto: true, initialSyncComplete: true, accountDefaultKeyId: null, status: { ready: false, defaultKeyId: null }, checking: false };
const withKey: PromptFacts = { ...base, accountDefaultKeyId: 'K', status: { ready: false, defaultKeyId: 'K' } };
const none = { setup: false, restore: false };

describe('prompt needs', () => {
  it.each([
    ['fresh account after the initial sync', base, true, false],
    ['no status read yet (or reading failed)', { ...base, status: null }, true, false],
    ['before the initial sync', { ...base, initialSyncComplete: false }, false, false],
    ['while a check runs', { ...base, checking: true }, false, false],
    ['without an engine', { ...base, hasCrypto: false }, false, false],
    ['key present, secrets incomplete', withKey, false, true],
    ['key present, no status read', { ...withKey, status: null }, false, false],
    ['secret storage complete', { ...withKey, status: { ready: true, defaultKeyId: 'K' } }, false, false],
    ['engine knows a key that sync has not delivered', { ...base, status: { ready: false, defaultKeyId: 'K' } }, false, false],
  ])('%s', (_name, facts, setup, restore) => {
    expect(needsSetup(facts)).toBe(setup);
    expect(needsRestore(facts)).toBe(restore);
  });

  it.each([
    ['setup', base, none, false, false, 'setup'],
    ['restore', withKey, none, false, false, 'restore'],
    ['setup dismissed', base, { setup: true, restore: false }, false, false, null],
    ['restore dismissed', withKey, { setup: false, restore: true }, false, false, null],
    ['another panel open', base, none, true, false, null],
    ['already shown in this client', base, none, false, true, null],
  ] as const)('opens %s', (_name, facts, dismissed, panelOpen, shown, expected) => {
    expect(promptToOpen(facts, dismissed, panelOpen, shown)).toBe(expected);
  });

  it.each([
    ['closing setup while still needed dismisses setup', base, { setup: true, restore: false }],
    ['closing restore while still needed dismisses restore', withKey, { setup: false, restore: true }],
    ['a resolved need marks nothing', { ...withKey, status: { ready: true, defaultKeyId: 'K' } }, none],
  ])('%s', (_name, facts, expected) => {
    expect(dismissalsAfterClose(facts, none)).toEqual(expected);
  });

  it('a dismissed setup with a default key in place dismisses restore too', () => {
    expect(dismissalsAfterClose({ ...withKey, status: { ready: true, defaultKeyId: 'K' } }, { setup: true, restore: false })).toEqual({ setup: true, restore: true });
  });
});

function memoryStorage() {
  const map = new Map<string, string>();
  return { getItem: (k: string) => map.get(k) ?? null, setItem: (k: string, v: string) => void map.set(k, v), removeItem: (k: string) => void map.delete(k), map };
}

function fakeClient(status: { ready: boolean; defaultKeyId: string | null }, defaultKeyId: string | null) {
  const emitter = new EventEmitter();
  const crypto = { getSecretStorageStatus: vi.fn(async () => status) };
  let synced = false;
  const client = Object.assign(emitter, {
    getUserId: () => '@me:hs',
    isInitialSyncComplete: () => synced,
    getAccountData: (type: string) => (type === 'm.secret_storage.default_key' && defaultKeyId ? { getContent: () => ({ key: defaultKeyId }) } : undefined),
    getCrypto: () => crypto,
  });
  return { client: client as unknown as MatrixClient, crypto, finishSync: () => ((synced = true), emitter.emit(ClientEvent.Sync, 'PREPARED')) };
}

function panelHost() {
  let open: string | null = null;
  const listeners = new Set<() => void>();
  return {
    openPrompt: vi.fn((mode: string) => {
      open = mode;
      listeners.forEach((l) => l());
    }),
    isPanelOpen: () => open !== null,
    subscribePanel: (l: () => void) => (listeners.add(l), () => listeners.delete(l)),
    close: () => ((open = null), listeners.forEach((l) => l())),
  };
}

describe('the prompt watcher', () => {
  it('waits for the initial sync, opens restore once, and remembers the closed prompt for this user', async () => {
    const storage = memoryStorage();
    const { client, crypto, finishSync } = fakeClient({ ready: false, defaultKeyId: 'K' }, 'K');
    const host = panelHost();
    const stop = watchSecretStoragePrompt(client, { ...host, storage });
    await vi.waitFor(() => expect(crypto.getSecretStorageStatus).toHaveBeenCalledTimes(1));
    await new Promise((r) => setTimeout(r, 0));
    expect(host.openPrompt).not.toHaveBeenCalled();
    finishSync();
    await vi.waitFor(() => expect(host.openPrompt).toHaveBeenCalledWith('restore'));
    host.close();
    expect(storage.map.get('io.veyra.secretStorage.restoreDismissed:@me:hs')).toBe('true');
    client.emit(ClientEvent.AccountData, { getType: () => 'm.secret_storage.default_key' } as never);
    await new Promise((r) => setTimeout(r, 0));
    expect(host.openPrompt).toHaveBeenCalledTimes(1);
    stop();

    // A later start of the same user: dismissed, so nothing opens.
    const again = fakeClient({ ready: false, defaultKeyId: 'K' }, 'K');
    const host2 = panelHost();
    watchSecretStoragePrompt(again.client, { ...host2, storage })();
    expect(readDismissals(storage, '@me:hs')).toEqual({ setup: false, restore: true });
  });

  it('an account whose secret storage is complete gets no prompt', async () => {
    const { client, crypto, finishSync } = fakeClient({ ready: true, defaultKeyId: 'K' }, 'K');
    const host = panelHost();
    watchSecretStoragePrompt(client, { ...host, storage: memoryStorage() });
    finishSync();
    await vi.waitFor(() => expect(crypto.getSecretStorageStatus).toHaveBeenCalledTimes(2));
    await new Promise((r) => setTimeout(r, 0));
    expect(host.openPrompt).not.toHaveBeenCalled();
  });
});
