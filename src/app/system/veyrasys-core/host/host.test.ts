import fc from 'fast-check';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import type { MatrixClient } from 'matrix-js-sdk';
import { setLogLevel } from '../../observability/logger';
import { createPermissionStore } from '../permissions/permissionStore';
import type { AppManifest } from '../types';
import { appKeyExists, primaryLanguage, targetLocale, translateAppKey } from './appI18n';
import { appFetch, isDirectGatewayUrl } from './appNetwork';
import { applyThemeCustomizations, saveProviderSetting } from './clientApi';
import { createVeyraSysApi, type HostContext, type VeyraSysApi } from './createVeyraSysApi';
import { appStoragePrefix, createAppKeyValueStorage } from './kvStorage';

beforeAll(() => setLogLevel('none'));

class MemoryStorage implements Storage {
  private items = new Map<string, string>();
  constructor(private readonly limit = Infinity) {}
  get length() {
    return this.items.size;
  }
  key(i: number) {
    return [...this.items.keys()][i] ?? null;
  }
  getItem(k: string) {
    return this.items.has(k) ? this.items.get(k)! : null;
  }
  setItem(k: string, v: string) {
    if (k.length + v.length > this.limit) throw new DOMException('full', 'QuotaExceededError');
    this.items.set(k, String(v));
  }
  removeItem(k: string) {
    this.items.delete(k);
  }
  clear() {
    this.items.clear();
  }
}

describe('app key-value storage', () => {
  it('counts 2 × (full key + value) and refuses a write that would pass the quota, keeping the old value', () => {
    const storage = new MemoryStorage();
    const prefix = appStoragePrefix('a.b');
    const kv = createAppKeyValueStorage('a.b', storage, 2 * (prefix.length + 1 + 10));
    kv.set('k', '12345');
    expect(kv.size()).toBe(2 * (prefix.length + 1 + 5));
    kv.set('k', '1234567890'); // replacing: the old value no longer counts
    expect(() => kv.set('k', '12345678901')).toThrow('Storage quota exceeded');
    expect(kv.get('k')).toBe('1234567890');
    expect(() => kv.set('x', '')).toThrow('Storage quota exceeded');
  });

  it('turns the web view refusing a write into the quota error', () => {
    const kv = createAppKeyValueStorage('a.b', new MemoryStorage(30));
    expect(() => kv.set('k', 'x'.repeat(40))).toThrow('Storage quota exceeded');
  });

  it('one app’s keys never reach another’s, whatever the ids and keys', () => {
    const id = fc.stringMatching(/^[a-z]{1,3}(\.[a-z]{1,3}){1,3}$/);
    fc.assert(
      fc.property(id, id, fc.string(), fc.string(), (a, b, keyA, keyB) => {
        fc.pre(a !== b);
        const storage = new MemoryStorage();
        const appA = createAppKeyValueStorage(a, storage);
        const appB = createAppKeyValueStorage(b, storage);
        appB.set(keyB, 'secret of b');
        expect(appA.get(keyA)).toBeNull();
        expect(appA.keys()).toEqual([]);
        appA.clear();
        expect(appB.get(keyB)).toBe('secret of b');
      }),
    );
  });
});

describe('app translations', () => {
  const translations = { greeting: { hello: 'Hi {{name}}, {{day}}' }, plain: 'P', nested: { obj: { x: 1 } } };
  it.each([
    ['greeting.hello', { name: 'Ann' }, 'Hi Ann, {{day}}'],
    ['plain', undefined, 'P'],
    ['nested.obj', undefined, 'nested.obj'],
    ['missing.key', undefined, 'missing.key'],
    ['greeting.hello.deeper', undefined, 'greeting.hello.deeper'],
    ['__proto__.constructor', undefined, '__proto__.constructor'],
  ])('%s → %s', (key, params, want) => {
    expect(translateAppKey(translations, key, params)).toBe(want);
  });

  it('knows which keys exist, the primary language and the target locale', () => {
    expect([appKeyExists(translations, 'nested.obj'), appKeyExists(null, 'plain'), appKeyExists(translations, 'nope')]).toEqual([true, false, false]);
    expect([primaryLanguage('pt-BR'), primaryLanguage(''), primaryLanguage('de_AT')]).toEqual(['pt', 'en', 'de']);
    expect(targetLocale('pt', { default: 'en', supported: ['en', 'pt'] })).toBe('pt');
    expect(targetLocale('fr', { default: 'en', supported: ['en', 'pt'] })).toBe('en');
  });
});

describe('app network', () => {
  const G = 'https://gw.example';
  const reply = () => new Response('{"ok":true}', { status: 418, statusText: 'Teapot', headers: { 'x-a': '1' } });

  it('sends gateway app and backend paths directly with the bearer token, everything else through the proxy', async () => {
    const fetch = vi.fn(async () => reply());
    const direct = await appFetch(`${G}/api/backends/notes`, { method: 'PUT', body: 'b', headers: { 'X-Mine': 'y' } }, 'TOKEN', { fetch, gatewayUrl: G });
    expect(fetch.mock.calls[0]).toEqual([`${G}/api/backends/notes`, expect.objectContaining({ method: 'PUT', body: 'b', headers: { 'x-mine': 'y', Authorization: 'Bearer TOKEN' } })]);
    expect([direct.status, direct.headers.get('x-a'), await direct.json()]).toEqual([418, '1', { ok: true }]);

    await appFetch('https://elsewhere.example/x', { headers: { A: 'b' } }, null, { fetch, gatewayUrl: G });
    const [url, init] = fetch.mock.calls[1] as unknown as [string, RequestInit];
    expect(url).toBe(`${G}/api/proxy/http`);
    expect(init.headers).toEqual({ 'Content-Type': 'application/json' });
    expect(JSON.parse(String(init.body))).toEqual({ url: 'https://elsewhere.example/x', method: 'GET', headers: { a: 'b' }, timeout_ms: 10000 });
  });

  it.each([
    [`${G}/api/apps/x`, true],
    [`${G}/api/backends/`, true],
    [`${G}/api/proxy/http`, false],
    [`${G}.evil.example/api/apps/x`, false],
  ])('%s goes straight to the gateway: %s', (url, direct) => {
    expect(isDirectGatewayUrl(url, G)).toBe(direct);
  });
});

describe('client integration helpers', () => {
  it('keeps each provider’s last configuration per kind; a broken record starts over', () => {
    const storage = new MemoryStorage();
    storage.setItem('io.veyra.sys.providers', 'not json');
    saveProviderSetting(storage, 'theme', 'a.b', { x: 1 });
    saveProviderSetting(storage, 'theme', 'c.d', { y: 2 });
    saveProviderSetting(storage, 'voice', 'a.b', 'v');
    expect(JSON.parse(storage.getItem('io.veyra.sys.providers')!)).toEqual({ theme: { 'a.b': { x: 1 }, 'c.d': { y: 2 } }, voice: { 'a.b': 'v' } });
  });

  it('a theme sets custom properties only', () => {
    const set = vi.fn();
    applyThemeCustomizations({ style: { setProperty: set } } as unknown as HTMLElement, { '--vy-accent': '#f00', '--n': 3, display: 'none', '--obj': {} });
    expect(set.mock.calls).toEqual([['--vy-accent', '#f00'], ['--n', '3']]);
  });
});

// -- the host interface object ------------------------------------------------------

function fakeClient() {
  const room = {
    roomId: '!r:x',
    name: 'Room',
    currentState: { getStateEvents: () => null },
    getJoinedMemberCount: () => 2,
    getDMInviter: () => undefined,
    getJoinedMembers: () => [],
    getAccountData: () => undefined,
    getLiveTimeline: () => ({ getEvents: () => [] }),
  };
  return {
    getAccessToken: () => 'ACCESS',
    getUserId: () => '@me:x',
    getDeviceId: () => 'DEV',
    getRoom: (id: string) => (id === '!r:x' ? room : null),
    getRooms: () => [room],
    paginateEventTimeline: vi.fn(async () => false),
    sendEvent: vi.fn(async () => ({ event_id: '$e' })),
    sendStateEvent: vi.fn(async () => ({ event_id: '$s' })),
    getAccountData: () => ({ getContent: () => ({ a: 1 }) }),
    setAccountData: vi.fn(async () => ({})),
    setRoomAccountData: vi.fn(async () => ({})),
    getProfileInfo: vi.fn(async () => ({ displayname: 'Me' })),
    setDisplayName: vi.fn(async () => ({})),
    setAvatarUrl: vi.fn(async () => ({})),
    joinRoom: vi.fn(async () => ({ roomId: '!joined:x' })),
    leave: vi.fn(async () => ({})),
    getCrypto: () => ({
      getUserDeviceInfo: async () => new Map([['@u:x', new Map([['D1', { deviceId: 'D1', verified: 1, displayName: 'Phone', getFingerprint: () => 'ED', getIdentityKey: () => 'CU' }]])]]),
      getUserVerificationStatus: async () => ({ isCrossSigningVerified: () => true }),
    }),
  };
}

function host(appId: string, declared: string[], extra: Partial<HostContext> = {}, type = 'standalone') {
  const permissions = createPermissionStore({ storage: null });
  for (const p of declared) permissions.getState().grantPermission(appId, p);
  const manifest: AppManifest = { permissions: declared, type };
  const requestPermission = vi.fn(async () => true);
  const client = fakeClient();
  const api = createVeyraSysApi({
    appId,
    appName: 'App',
    userProfile: { userId: '@me:x', displayName: 'Me' },
    client: client as unknown as MatrixClient,
    manifest,
    translations: null,
    language: 'en',
    permissions,
    requestPermission,
    requestConfirmation: vi.fn(async () => true),
    requestModal: vi.fn(async () => true),
    navigate: vi.fn(),
    ui: {},
    providers: { registerChatHeaderInlinePanel: vi.fn(), unregisterChatHeaderInlinePanel: vi.fn(), registerNavigationMenuItem: vi.fn(), unregisterNavigationMenuItem: vi.fn(), navigationItemOwner: () => undefined },
    installedIds: () => [appId],
    storage: new MemoryStorage(),
    ...extra,
  });
  return { api, permissions, requestPermission, client };
}

type Call = (api: VeyraSysApi) => unknown;
const GATED: Array<[string, string, Call]> = [
  ['fetch', 'network.fetch', (a) => a.fetch('https://x.example')],
  ['network.websocket', 'network.websocket', (a) => a.network.websocket('wss://x.example')],
  ['storage.indexeddb.get', 'storage.indexeddb', (a) => a.storage.indexeddb.get('k')],
  ['storage.indexeddb.set', 'storage.indexeddb', (a) => a.storage.indexeddb.set('k', 'v')],
  ['matrix.messages.read', 'matrix.read.messages', (a) => a.matrix!.messages.read('!r:x')],
  ['matrix.messages.send', 'matrix.send.messages', (a) => a.matrix!.messages.send('!r:x', { body: 'x' })],
  ['matrix.messages.sendReaction', 'matrix.send.messages', (a) => a.matrix!.messages.sendReaction('!r:x', '$e', '👍')],
  ['matrix.state.get', 'matrix.read.state', (a) => a.matrix!.state.get('!r:x', 'm.room.topic')],
  ['matrix.state.getMembers', 'matrix.read.state', (a) => a.matrix!.state.getMembers('!r:x')],
  ['matrix.state.set', 'matrix.write.state', (a) => a.matrix!.state.set('!r:x', 'm.room.topic', { topic: 't' })],
  ['matrix.rooms.join', 'matrix.write.state', (a) => a.matrix!.rooms.join('#a:x')],
  ['matrix.rooms.leave', 'matrix.write.state', (a) => a.matrix!.rooms.leave('!r:x')],
  ['matrix.rooms.list', 'matrix.read.rooms', (a) => a.matrix!.rooms.list()],
  ['matrix.rooms.getInfo', 'matrix.read.rooms', (a) => a.matrix!.rooms.getInfo('!r:x')],
  ['matrix.accountData.get', 'matrix.read.account_data', (a) => a.matrix!.accountData.get('t')],
  ['matrix.accountData.getRoom', 'matrix.read.account_data', (a) => a.matrix!.accountData.getRoom('!r:x', 't')],
  ['matrix.accountData.set', 'matrix.write.account_data', (a) => a.matrix!.accountData.set('t', {})],
  ['matrix.accountData.setRoom', 'matrix.write.account_data', (a) => a.matrix!.accountData.setRoom('!r:x', 't', {})],
  ['matrix.profile.get', 'matrix.user.profile', (a) => a.matrix!.profile.get()],
  ['matrix.profile.setDisplayName', 'matrix.user.profile', (a) => a.matrix!.profile.setDisplayName('n')],
  ['matrix.profile.setAvatarUrl', 'matrix.user.profile', (a) => a.matrix!.profile.setAvatarUrl('mxc://x/y')],
  ['crypto.getDeviceKeys', 'crypto.keys.public', (a) => a.crypto!.getDeviceKeys('@u:x')],
  ['crypto.getUserVerification', 'crypto.read', (a) => a.crypto!.getUserVerification('@u:x')],
  ['crypto.encrypt', 'crypto.encrypt', (a) => a.crypto!.encrypt({ data: 'x', roomId: '!r:x' })],
  ['crypto.decrypt', 'crypto.decrypt', (a) => a.crypto!.decrypt({ ciphertext: 'c', roomId: '!r:x', senderKey: 'k', sessionId: 's' })],
  ['crypto.sign', 'crypto.sign', (a) => a.crypto!.sign({ data: 'x' })],
  ['crypto.verify', 'crypto.verify', (a) => a.crypto!.verify({ data: 'x', signature: 's', userId: '@u:x' })],
  ['crypto.secureStore.get', 'crypto.secureStore', (a) => a.crypto!.secureStore.get('k')],
  ['crypto.secureStore.clear', 'crypto.secureStore', (a) => a.crypto!.secureStore.clear()],
  ['webapp.getUrl', 'network.fetch', (a) => a.webapp.getUrl('https://x.example')],
];

describe('host interface gates', () => {
  it.each(GATED)('%s without %s fails with "Permission denied"', async (_member, permission, call) => {
    const { api } = host('dev.some.app', []);
    await expect(Promise.resolve().then(() => call(api))).rejects.toThrow(`Permission denied: ${permission}`);
  });

  it.each(GATED.filter(([member]) => !['fetch', 'network.websocket', 'storage.indexeddb.get', 'storage.indexeddb.set', 'crypto.secureStore.get', 'crypto.secureStore.clear'].includes(member)))(
    '%s with %s declared and held passes the gate',
    async (_member, permission, call) => {
      const { api } = host('dev.some.app', [permission]);
      await Promise.resolve()
        .then(() => call(api))
        .catch((error: Error) => expect(error.message).not.toContain('Permission denied'));
    },
  );

  it('a granted permission the manifest does not declare is not effective; a declared one without a grant record is the default', () => {
    const { api, permissions } = host('dev.some.app', ['storage.read']);
    permissions.getState().grantPermission('dev.some.app', 'network.fetch');
    expect(api.permissions.checkAll(['storage.read', 'network.fetch', 'storage.write'])).toEqual({ 'storage.read': true, 'network.fetch': false, 'storage.write': false });
    expect(api.permissions.listGranted()).toEqual(['storage.read']);
  });

  it('the key-value members fall back quietly: null, nothing, [] and 0', () => {
    const { api } = host('dev.some.app', []);
    expect([api.storage.get('k'), api.storage.set('k', 'v'), api.storage.remove('k'), api.storage.clear(), api.storage.keys(), api.storage.size()]).toEqual([null, undefined, undefined, undefined, [], 0]);
    expect(api.user).toEqual({ userId: '' });
  });

  it('the access token goes to first-party apps only', () => {
    expect(host('io.veyra.notes', []).api.auth.getToken()).toBe('ACCESS');
    expect(host('tech.veyrainc.notes', []).api.auth.getToken()).toBe('ACCESS');
    expect(host('dev.some.app', []).api.auth.getToken()).toBeNull();
    expect(host('io.veyrax.app', []).api.auth.isAuthenticated()).toBe(true);
  });

  it('permission requests: undeclared false without a dialog; held true without one; otherwise the dialog decides and is recorded', async () => {
    const { api, permissions, requestPermission } = host('dev.some.app', ['network.fetch', 'crypto.sign']);
    expect(await api.permissions.request('matrix.write.state')).toBe(false);
    expect(await api.permissions.request('network.fetch')).toBe(true);
    expect(requestPermission).not.toHaveBeenCalled();
    permissions.getState().revokePermission('dev.some.app', 'crypto.sign');
    requestPermission.mockResolvedValueOnce(false);
    expect(await api.permissions.requestAll(['crypto.sign', 'network.fetch'])).toEqual({ 'crypto.sign': false, 'network.fetch': true });
    expect(permissions.getState().getPermissionStatus('dev.some.app', 'crypto.sign')).toBe('denied');
  });

  it('in this client the raw crypto operations are unsupported, and decrypt asks nobody', async () => {
    const confirm = vi.fn(async () => true);
    const { api } = host('dev.some.app', ['crypto.decrypt', 'crypto.keys.public', 'crypto.read'], { requestConfirmation: confirm });
    await expect(api.crypto!.decrypt({ ciphertext: 'c', roomId: '!r:x', senderKey: 'k', sessionId: 's' })).rejects.toThrow('crypto.decrypt is not supported by this runtime');
    expect(confirm).not.toHaveBeenCalled();
    expect(await api.crypto!.getUserVerification('@u:x')).toEqual({
      userId: '@u:x',
      verified: 'verified',
      crossSigned: true,
      devices: [{ deviceId: 'D1', userId: '@u:x', displayName: 'Phone', ed25519Key: 'ED', curve25519Key: 'CU', verified: 'verified' }],
    });
  });

  it('client members: provider-only ones refuse other apps; navigation items of other apps are out of reach', () => {
    const { api } = host('dev.some.app', ['client.theme.write', 'client.inline_panel']);
    for (const [call, text] of [
      [() => api.client.setTheme({}), 'Client API "setTheme" is only available to provider apps'],
      [() => api.client.setVoice({}), 'Client API "setVoice" is only available to provider apps'],
      [() => api.client.setSounds({}), 'Client API "setSounds" is only available to provider apps'],
      [() => api.client.registerExtension('chat_header_inline', { id: 'p', title: 'P', icon: 'Box', position: 'before_info' }), 'registerExtension is only available to provider apps'],
      [() => api.client.unregisterExtension('chat_header_inline', 'p'), 'unregisterExtension is only available to provider apps'],
      [() => api.client.registerNavigationMenuItem({ id: 'n', title: 'N', icon: 'Box' }), 'registerNavigationMenuItem is only available to provider apps'],
      [() => api.client.unregisterNavigationMenuItem('n'), 'unregisterNavigationMenuItem is only available to provider apps'],
    ] as Array<[() => void, string]>) {
      expect(call).toThrow(text);
    }

    const providers = { registerChatHeaderInlinePanel: vi.fn(), unregisterChatHeaderInlinePanel: vi.fn(), registerNavigationMenuItem: vi.fn(), unregisterNavigationMenuItem: vi.fn(), navigationItemOwner: (id: string) => (id === 'theirs' ? 'other.app' : id === 'mine' ? 'dev.prov.app' : undefined) };
    const provider = host('dev.prov.app', ['client.inline_panel'], { providers, client: null }, 'provider').api;
    expect(() => provider.client.setTheme({})).toThrow('Permission denied: client.theme.write');
    provider.client.registerExtension('chat_header_inline', { id: 'p', title: 'P', icon: 'Box', position: 'before_info' });
    expect(providers.registerChatHeaderInlinePanel).toHaveBeenCalledWith('dev.prov.app', expect.objectContaining({ id: 'p', appId: 'dev.prov.app' }));
    provider.client.registerNavigationMenuItem({ id: 'mine', title: 'M', icon: 'Box', priority: 0 });
    expect(providers.registerNavigationMenuItem).toHaveBeenCalledWith({ id: 'mine', title: 'M', icon: 'Box', appId: 'dev.prov.app', order: 100 });
    expect(() => provider.client.registerNavigationMenuItem({ id: 'theirs', title: 'T', icon: 'Box' })).toThrow('belongs to another app');
    provider.client.unregisterNavigationMenuItem('theirs');
    expect(providers.unregisterNavigationMenuItem).not.toHaveBeenCalled();
    expect(provider.matrix).toBeUndefined();
    expect(provider.crypto).toBeUndefined();
  });
});
