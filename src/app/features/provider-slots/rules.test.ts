import { describe, expect, it } from 'vitest';
import { localpart, panelClick, panelRoomName, panelsAt } from './rules';
import type { ChatHeaderInlineRegistration } from '../../system/veyrasys-core/providers';

const me = '@me:hs';

describe('room name of an app panel', () => {
  it.each([
    { name: 'no room', facts: null, expected: null },
    { name: 'one other member with a name', facts: { roomName: 'Chat', ownUserId: me, joined: [{ userId: me, displayName: 'Me' }, { userId: '@bob:hs', displayName: 'Bob' }] }, expected: 'Bob' },
    { name: 'one other member without a name', facts: { roomName: 'Chat', ownUserId: me, joined: [{ userId: '@bob:hs' }] }, expected: 'bob' },
    { name: 'alone, with an own name', facts: { roomName: 'Chat', ownUserId: me, joined: [{ userId: me, displayName: 'Me' }] }, expected: 'Me' },
    { name: 'alone, without an own name', facts: { roomName: 'Chat', ownUserId: me, joined: [{ userId: me }] }, expected: 'Chat' },
    { name: 'alone, nothing named', facts: { roomName: '', ownUserId: me, joined: [] }, expected: null },
    { name: 'a group', facts: { roomName: 'Team', ownUserId: me, joined: [{ userId: me }, { userId: '@a:hs', displayName: 'A' }, { userId: '@b:hs' }] }, expected: 'Team' },
    { name: 'user unknown', facts: { roomName: 'Team', ownUserId: null, joined: [{ userId: '@a:hs', displayName: 'A' }] }, expected: 'Team' },
  ])('$name → $expected', ({ facts, expected }) => {
    expect(panelRoomName(facts)).toBe(expected);
  });

  it.each([
    ['@bob:example.org', 'bob'],
    ['@bob', 'bob'],
    ['@a:b:c', 'a'],
  ])('localpart of %s is %s', (userId, expected) => {
    expect(localpart(userId)).toBe(expected);
  });
});

describe('chat-header panel buttons', () => {
  const panel = (id: string, position: string, extra: Partial<ChatHeaderInlineRegistration> = {}) =>
    ({ id, title: id, icon: 'Box', position, appId: 'x.app', ...extra }) as ChatHeaderInlineRegistration;

  it('place each panel at its position only', () => {
    const list = [panel('a', 'before_info'), panel('b', 'after_search'), panel('c', 'before_info'), panel('d', 'elsewhere')];
    expect(panelsAt(list, 'before_info').map((p) => p.id)).toEqual(['a', 'c']);
    expect(panelsAt(list, 'before_search')).toEqual([]);
  });

  it.each([
    [panel('p', 'before_info', { displayMode: 'compact' }), { kind: 'compact', appId: 'x.app', panelId: 'p' }],
    [panel('p', 'before_info', { displayMode: 'full' }), { kind: 'inline', props: { appId: 'x.app', panelId: 'p', roomId: '!r' } }],
    [panel('p', 'before_info', { appId: undefined }), { kind: 'inline', props: { appId: 'p', panelId: 'p', roomId: '!r' } }],
  ])('a click on %o opens %o', (p, expected) => {
    expect(panelClick(p, '!r')).toEqual(expected);
  });
});
