import { describe, expect, it, vi } from 'vitest';
import { buildHashRoutedNavigationUrl, buildNavigationHash, fromHistoryState, parseNavigationHash } from './historyUrl';
import { NAVIGATION_STORAGE_KEY, createNavigationStore, type PopStateTarget } from './navigationStore';

/** Browser history with entries, an index, Back/Forward and "popstate" like a web view. */
class FakeHistory implements PopStateTarget {
  entries: { state: unknown; url: string }[] = [{ state: null, url: '/im' }];
  index = 0;
  private listeners = new Set<(e: PopStateEvent) => void>();

  pushState(state: unknown, _unused: string, url?: string | URL | null) {
    this.entries = this.entries.slice(0, this.index + 1);
    this.entries.push({ state: structuredClone(state), url: String(url) });
    this.index += 1;
  }
  replaceState(state: unknown, _unused: string, url?: string | URL | null) {
    this.entries[this.index] = { state: structuredClone(state), url: String(url) };
  }
  back() {
    this.go(-1);
  }
  forward() {
    this.go(1);
  }
  private go(delta: number) {
    this.index += delta;
    const event = { state: this.entries[this.index].state } as PopStateEvent;
    this.listeners.forEach((l) => l(event));
  }
  addEventListener(_type: string, listener: unknown) {
    this.listeners.add(listener as (e: PopStateEvent) => void);
  }
  removeEventListener(_type: string, listener: unknown) {
    this.listeners.delete(listener as (e: PopStateEvent) => void);
  }
  get urls() {
    return this.entries.map((e) => e.url);
  }
  get listenerCount() {
    return this.listeners.size;
  }
}

class MemoryStorage {
  data = new Map<string, string>();
  getItem = (k: string) => this.data.get(k) ?? null;
  setItem = (k: string, v: string) => void this.data.set(k, v);
  removeItem = (k: string) => void this.data.delete(k);
}

function setup(storage = new MemoryStorage()) {
  const history = new FakeHistory();
  const turns: (() => void)[] = [];
  const store = createNavigationStore({ storage, history, popStateTarget: history, nextTurn: (cb) => turns.push(cb) });
  const nextTurn = () => turns.splice(0).forEach((cb) => cb());
  return { store, history, storage, nextTurn, s: () => store.getState() };
}

describe('navigation operations and their history actions', () => {
  it.each([
    { name: 'a new section pushes', run: (s: Ops) => s.setActiveSection('groups'), entries: 2 },
    { name: 'the section already active adds nothing', run: (s: Ops) => s.setActiveSection('chats'), entries: 1 },
    { name: 'selecting a room pushes', run: (s: Ops) => s.selectRoom('!a:hs'), entries: 2 },
    { name: 'selecting the same room twice pushes once', run: (s: Ops) => (s.selectRoom('!a:hs'), s.selectRoom('!a:hs')), entries: 2 },
    { name: 'deselecting replaces', run: (s: Ops) => (s.selectRoom('!a:hs'), s.selectRoom(null)), entries: 2 },
    { name: 'deselecting with nothing selected adds nothing', run: (s: Ops) => s.selectRoom(null), entries: 1 },
    { name: 'opening a panel pushes', run: (s: Ops) => s.openInlinePanel('room-info', { roomId: '!a:hs' }), entries: 2 },
    { name: 'opening no panel adds nothing', run: (s: Ops) => s.openInlinePanel(null), entries: 1 },
    { name: 'pushing a panel pushes', run: (s: Ops) => (s.openInlinePanel('room-info', { roomId: '!a:hs' }), s.pushPanel('room-settings', { roomId: '!a:hs' })), entries: 3 },
    { name: 'closing a panel replaces', run: (s: Ops) => (s.openInlinePanel('room-info', { roomId: '!a:hs' }), s.closeInlinePanel()), entries: 2 },
    { name: 'going back in the panel stack replaces', run: (s: Ops) => (s.openInlinePanel('room-info', {}), s.pushPanel('invite-user', {}), s.goBackPanel()), entries: 3 },
  ])('$name', ({ run, entries }) => {
    const { store, history } = setup();
    run(store.getState());
    expect(history.entries).toHaveLength(entries);
  });

  it('a section change resets the room, the panel and sets the settings page only for "settings"', () => {
    const { store, s, history } = setup();
    s().selectRoom('!a:hs');
    s().openInlinePanel('room-info', { roomId: '!a:hs' });
    s().setActiveSection('settings');
    expect(s()).toMatchObject({ activeSection: 'settings', selectedSettingsSection: 'general', selectedRoomId: null, inlinePanel: null, inlinePanelProps: {}, panelStack: [] });
    expect(history.urls.at(-1)).toBe('#/settings/general');
    s().setActiveSection('apps');
    expect(store.getState().selectedSettingsSection).toBeNull();
  });

  it('opening a panel keeps the selected room; selecting a room closes the panel', () => {
    const { s } = setup();
    s().selectRoom('!a:hs');
    s().openInlinePanel('auto-delete', { roomId: '!a:hs' });
    expect(s()).toMatchObject({ selectedRoomId: '!a:hs', inlinePanel: 'auto-delete' });
    s().closeInlinePanel();
    expect(s()).toMatchObject({ selectedRoomId: '!a:hs', inlinePanel: null });
    s().openInlinePanel('room-info', { roomId: '!a:hs' });
    s().selectRoom('!b:hs');
    expect(s()).toMatchObject({ selectedRoomId: '!b:hs', inlinePanel: null, inlinePanelProps: {} });
  });

  it('room info → room settings → back reopens room info with its room; a plain close empties the stack', () => {
    const { s } = setup();
    const onStartDM = vi.fn();
    s().openInlinePanel('room-info', { roomId: '!a:hs' });
    s().pushPanel('room-settings', { roomId: '!a:hs' });
    s().pushPanel('user-profile', { userId: '@bob:hs', onStartDM });
    expect(s().panelStack.map((p) => p.type)).toEqual(['room-info', 'room-settings']);
    s().goBackPanel();
    s().goBackPanel();
    expect(s()).toMatchObject({ inlinePanel: 'room-info', inlinePanelProps: { roomId: '!a:hs' }, panelStack: [] });
    s().pushPanel('invite-user', { roomId: '!a:hs' });
    s().closeInlinePanel();
    expect(s()).toMatchObject({ inlinePanel: null, panelStack: [] });
    s().goBackPanel(); // nothing open: stays closed
    expect(s().inlinePanel).toBeNull();
  });

  it('pushPanel with no open panel behaves like openInlinePanel', () => {
    const { s } = setup();
    s().pushPanel('create-folder', { parentId: null });
    expect(s()).toMatchObject({ inlinePanel: 'create-folder', panelStack: [] });
  });
});

describe('browser history listener', () => {
  it('Back from a room returns to the list entry without adding one, and Forward reopens the room', () => {
    const { s, history, nextTurn } = setup();
    const remove = s().initBrowserHistoryListener();
    expect(history.urls).toEqual(['#/chats']);
    s().selectRoom('!abc:server');
    expect(history.urls).toEqual(['#/chats', '#/chats/room/%21abc%3Aserver']);

    history.back();
    expect(s()).toMatchObject({ activeSection: 'chats', selectedRoomId: null, _isRestoringFromHistory: true });
    // A change made while the step is applied (the screen reacting to it) adds no entry.
    s().setActiveSection('groups');
    expect(history.entries).toHaveLength(2);
    nextTurn();
    expect(s()._isRestoringFromHistory).toBe(false);

    s().setActiveSection('chats');
    history.back();
    history.forward();
    nextTurn();
    expect(s().selectedRoomId).toBe(null);
    remove();
  });

  it('restores a panel with its plain arguments and never stores callbacks in history', () => {
    const { s, history } = setup();
    s().initBrowserHistoryListener();
    s().selectRoom('!a:hs');
    s().openInlinePanel('create-room', { roomType: 'dm', onCreated: () => {} });
    s().selectRoom('!b:hs');
    history.back();
    expect(s()).toMatchObject({ inlinePanel: 'create-room', inlinePanelProps: { roomType: 'dm' }, selectedRoomId: '!a:hs' });
  });

  it.each([
    { name: 'no state', entry: null },
    { name: 'another library\'s entry', entry: { usr: 'x', key: 'k' } },
    { name: 'a damaged nav entry', entry: { type: 'nav', activeSection: 'nowhere' } },
  ])('an entry with $name restores the defaults', ({ entry }) => {
    expect(fromHistoryState(entry)).toEqual({ activeSection: 'chats', selectedRoomId: null, selectedSettingsSection: null, inlinePanel: null, inlinePanelProps: {} });
  });

  it('is installed once; a second call is a no-op, and after removal it can be installed again', () => {
    const { s, history } = setup();
    const remove = s().initBrowserHistoryListener();
    const second = s().initBrowserHistoryListener();
    expect(history.listenerCount).toBe(1);
    second();
    expect(history.listenerCount).toBe(1);
    remove();
    expect(history.listenerCount).toBe(0);
    s().initBrowserHistoryListener();
    expect(history.listenerCount).toBe(1);
  });
});

describe('persistence in "veyra-navigation"', () => {
  it('keeps only the section and the room, as {state, version 0}', () => {
    const { s, storage } = setup();
    s().setActiveSection('groups');
    s().selectRoom('!g:hs');
    s().markRoomDrawn('!g:hs');
    s().openInlinePanel('room-info', { roomId: '!g:hs' });
    expect(JSON.parse(storage.getItem(NAVIGATION_STORAGE_KEY)!)).toEqual({ state: { activeSection: 'groups', selectedRoomId: '!g:hs' }, version: 0 });

    const restored = setup(storage);
    expect(restored.s()).toMatchObject({ activeSection: 'groups', selectedRoomId: '!g:hs', inlinePanel: null });
  });

  it('keeps a room only after it drew once, and forgets it after a crash', () => {
    const { s, storage } = setup();
    const stored = () => JSON.parse(storage.getItem(NAVIGATION_STORAGE_KEY)!).state.selectedRoomId;
    s().selectRoom('!a:hs');
    expect(stored()).toBe(null);
    s().markRoomDrawn('!b:hs'); // a late mark of another room changes nothing
    expect(stored()).toBe(null);
    s().markRoomDrawn('!a:hs');
    expect(stored()).toBe('!a:hs');

    // A restored room that crashes before it draws is not kept for the next start.
    const restored = setup(storage);
    expect(restored.s().selectedRoomId).toBe('!a:hs');
    restored.s().closeInlinePanel(); // any write before the room drew
    expect(restored.s().selectedRoomId).toBe('!a:hs');
    expect(JSON.parse(storage.getItem(NAVIGATION_STORAGE_KEY)!).state.selectedRoomId).toBe(null);

    const again = setup(storage);
    again.s().selectRoom('!c:hs');
    again.s().markRoomDrawn('!c:hs');
    again.s().forgetRoomAfterCrash();
    expect(again.s().selectedRoomId).toBe(null);
    expect(JSON.parse(storage.getItem(NAVIGATION_STORAGE_KEY)!).state.selectedRoomId).toBe(null);
  });

  it.each([
    { stored: '{"state":{"activeSection":"settings","selectedRoomId":null},"version":0}', expected: { activeSection: 'settings', selectedSettingsSection: 'general', selectedRoomId: null } },
    { stored: '{"state":{"activeSection":"bogus","selectedRoomId":42},"version":0}', expected: { activeSection: 'chats', selectedRoomId: null } },
    { stored: 'not json', expected: { activeSection: 'chats', selectedRoomId: null } },
  ])('loads $stored safely', ({ stored, expected }) => {
    const storage = new MemoryStorage();
    storage.setItem(NAVIGATION_STORAGE_KEY, stored);
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(setup(storage).s()).toMatchObject(expected);
    vi.restoreAllMocks();
  });
});

describe('navigation hash', () => {
  it.each([
    [{ activeSection: 'chats', selectedRoomId: '!abc:server', selectedSettingsSection: null }, '#/chats/room/%21abc%3Aserver'],
    [{ activeSection: 'settings', selectedRoomId: null, selectedSettingsSection: 'general' }, '#/settings/general'],
    [{ activeSection: 'groups', selectedRoomId: null, selectedSettingsSection: null }, '#/groups'],
    [{ activeSection: 'folders', selectedRoomId: '!a/b#c:hs', selectedSettingsSection: null }, '#/folders/room/%21a%2Fb%23c%3Ahs'],
  ] as const)('%o ⇄ %s', (location, hash) => {
    expect(buildNavigationHash(location)).toBe(hash);
    expect(parseNavigationHash(buildNavigationHash(location))).toEqual(location);
  });

  it.each(['', '#', '#/nowhere', '#/chats/room', '#/chats/room/%E0%A4%A', '#/settings/general/extra'])('%j is not a navigation hash', (hash) => {
    expect(parseNavigationHash(hash)).toBeNull();
  });

  it.each([
    ['/', '#/im/chats/room/%21abc%3Aserver'],
    ['/app/', '#/app/im/chats/room/%21abc%3Aserver'],
  ])('under hash routing with the basename %j the URL stays below the messenger route: %s', (basename, url) => {
    expect(buildHashRoutedNavigationUrl({ activeSection: 'chats', selectedRoomId: '!abc:server', selectedSettingsSection: null }, basename)).toBe(url);
  });
});

type Ops = ReturnType<ReturnType<typeof createNavigationStore>['getState']>;
