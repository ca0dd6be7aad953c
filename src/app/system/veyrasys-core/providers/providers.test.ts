import { describe, expect, it, vi } from 'vitest';
import { Phone } from 'lucide-react';
import { actionTestId, collectChatHeaderActions, inlinePanelsForRoom, isActionShown } from './rules';
import { createProviderStore } from './providerStore';
import { getVoIPActions, NO_VOIP_PROVIDER } from './voipActions';
import type { CallInfo, ChatHeaderAction, ChatHeaderActionsHandler, ChatHeaderInlineRegistration, VoIPProviderAPI } from './types';

const quiet = () => undefined;
const action = (id: string, priority?: number, extra: Partial<ChatHeaderAction> = {}): ChatHeaderAction => ({ id, label: id, icon: Phone, onClick: () => undefined, priority, ...extra });
const call = (callId: string): CallInfo => ({ roomId: '!r:x', callId, direction: 'incoming', isVideo: false, state: 'ringing' });

function fakeApi(overrides: Partial<VoIPProviderAPI> = {}): VoIPProviderAPI {
  return {
    startCall: vi.fn(async () => 'c1'),
    answerCall: vi.fn(async () => undefined),
    endCall: vi.fn(async () => undefined),
    toggleMute: vi.fn(async () => true),
    toggleVideo: vi.fn(async () => true),
    toggleScreenshare: vi.fn(async () => false),
    getActiveCalls: vi.fn(async () => []),
    getCallHistory: vi.fn(async () => []),
    ...overrides,
  };
}

describe('chat-header actions', () => {
  it('joins every provider’s actions, highest priority first, and a broken provider costs only its own buttons', () => {
    const handlers = new Map<string, ChatHeaderActionsHandler>([
      ['a', () => [action('a:low', 1), action('a:none')]],
      ['broken', () => { throw new Error('boom'); }],
      ['weird', (() => 'not a list') as unknown as ChatHeaderActionsHandler],
      ['b', (roomId) => [action(`b:${roomId}`, 100), { id: 'b:bad' } as ChatHeaderAction]],
    ]);
    const warn = vi.fn();
    expect(collectChatHeaderActions(handlers, 'room', warn).map((a) => a.id)).toEqual(['b:room', 'a:low', 'a:none']);
    expect(warn).toHaveBeenCalledTimes(1);
  });

  it.each([
    [undefined, true],
    [() => true, true],
    [() => false, false],
    [() => { throw new Error('x'); }, false],
  ])('isAvailable %s shows the button: %s', (isAvailable, shown) => {
    expect(isActionShown(action('p:x', 0, { isAvailable: isAvailable as ChatHeaderAction['isAvailable'] }), '!r', quiet)).toBe(shown);
  });

  it('names the button by the part of the id after its last colon', () => {
    expect(actionTestId('system.veyra-core.voip:voice')).toBe('chat-header-action-voice');
    expect(actionTestId('plain')).toBe('chat-header-action-plain');
  });
});

describe('inline panels of a room', () => {
  const panel = (id: string, position: string, priority?: number, isAvailable?: () => boolean): ChatHeaderInlineRegistration =>
    ({ id, title: id, icon: 'Box', position: position as ChatHeaderInlineRegistration['position'], priority, isAvailable });

  it('sorts by position, then priority; hides unavailable panels; unknown positions come first', () => {
    const panels = new Map([
      ['app1', [panel('p5', 'before_info', 5), panel('hidden', 'after_info', 0, () => false)]],
      ['app2', [panel('p10', 'before_info', 10), panel('search', 'before_search'), panel('odd', 'elsewhere')]],
    ]);
    const list = inlinePanelsForRoom(panels, '!r', quiet);
    expect(list.map((p) => `${p.appId}/${p.id}`)).toEqual(['app2/odd', 'app2/search', 'app2/p10', 'app1/p5']);
    expect(inlinePanelsForRoom(panels, null, quiet)).toHaveLength(5);
  });
});

describe('provider store', () => {
  it('navigation items: an identical registration notifies nobody; a new badge replaces the item; the list stays sorted', () => {
    const store = createProviderStore();
    const listener = vi.fn();
    store.getState().registerNavigationMenuItem({ id: 'n1', title: 'One', icon: 'Box', appId: 'a' });
    store.getState().registerNavigationMenuItem({ id: 'n0', title: 'Zero', icon: 'Box', appId: 'b', order: 5 });
    store.subscribe(listener);
    store.getState().registerNavigationMenuItem({ id: 'n1', title: 'One', icon: 'Box', appId: 'a', order: 100 });
    expect(listener).not.toHaveBeenCalled();
    store.getState().registerNavigationMenuItem({ id: 'n1', title: 'One', icon: 'Box', appId: 'a', badge: 3 });
    expect(listener).toHaveBeenCalledTimes(1);
    expect(store.getState().navigationMenuItems.map((i) => [i.id, i.badge])).toEqual([['n0', undefined], ['n1', 3]]);
    store.getState().unregisterNavigationMenuItem('n0');
    expect(store.getState().navigationMenuItems.map((i) => i.id)).toEqual(['n1']);
  });

  it('a second VoIP provider replaces the first; unregistering the replaced one changes nothing; unregistering the active one clears its calls', () => {
    const store = createProviderStore();
    const first = fakeApi();
    const second = fakeApi();
    store.getState().registerVoIPProvider('one', first);
    store.getState().registerVoIPProvider('two', second);
    store.getState().setIncomingCall(call('c1'));
    store.getState().unregisterVoIPProvider('one');
    expect(store.getState()).toMatchObject({ activeVoIPProvider: 'two', voipAPI: second, incomingCall: call('c1') });
    store.getState().registerProvider({ appId: 'two', name: 'Two', version: '1', isActive: true, extensionPoints: [], registeredAt: 1 });
    store.getState().registerChatHeaderActions('two', () => []);
    store.getState().unregisterProvider('two');
    expect(store.getState()).toMatchObject({ activeVoIPProvider: null, voipAPI: null, incomingCall: null, activeCall: null });
    expect(store.getState().providers.size).toBe(0);
    expect(store.getState().chatHeaderActions.size).toBe(0);
  });

  it('inline panels: a registration with the same id replaces, another appends; lookup by app and id', () => {
    const store = createProviderStore();
    const s = () => store.getState();
    s().registerChatHeaderInlinePanel('a', { id: 'p', title: 'Old', icon: 'Box', position: 'after_info' });
    s().registerChatHeaderInlinePanel('a', { id: 'q', title: 'Q', icon: 'Box', position: 'after_info' });
    s().registerChatHeaderInlinePanel('a', { id: 'p', title: 'New', icon: 'Box', position: 'after_info' });
    expect(s().chatHeaderInlinePanels.get('a')!.map((p) => p.title)).toEqual(['New', 'Q']);
    expect(s().getInlinePanelById('a', 'q')?.title).toBe('Q');
    s().unregisterChatHeaderInlinePanel('a', 'q');
    expect(s().getInlinePanelById('a', 'q')).toBeNull();
  });
});

describe('VoIP actions', () => {
  it('fail with "No VoIP provider" while none is registered', async () => {
    const actions = getVoIPActions(createProviderStore());
    expect(actions.isAvailable).toBe(false);
    for (const run of [() => actions.startCall('!r', false), () => actions.answerCall('c', false), () => actions.rejectCall('c'), () => actions.endCall('c'), () => actions.toggleMute('c')]) {
      await expect(run()).rejects.toThrow(NO_VOIP_PROVIDER);
    }
  });

  it('answer and reject clear the incoming call, end clears the active one; a failed answer leaves it', async () => {
    const store = createProviderStore();
    const api = fakeApi();
    store.getState().registerVoIPProvider('p', api);
    const actions = getVoIPActions(store);
    store.getState().setIncomingCall(call('c1'));
    store.getState().setActiveCall(call('c0'));
    await actions.answerCall('c1', true);
    expect(api.answerCall).toHaveBeenCalledWith('c1', true);
    expect(store.getState().incomingCall).toBeNull();
    expect(store.getState().activeCall?.callId).toBe('c0');

    store.getState().setIncomingCall(call('c2'));
    await actions.rejectCall('c2');
    expect(api.endCall).toHaveBeenCalledWith('c2');
    expect(store.getState().incomingCall).toBeNull();
    await actions.endCall('c0');
    expect(store.getState().activeCall).toBeNull();

    (api.answerCall as ReturnType<typeof vi.fn>).mockRejectedValueOnce(new Error('Call not found'));
    store.getState().setIncomingCall(call('c3'));
    await expect(actions.answerCall('c3', false)).rejects.toThrow('Call not found');
    expect(store.getState().incomingCall?.callId).toBe('c3');
  });
});
