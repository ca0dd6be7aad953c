import { describe, expect, it } from 'vitest';
import en from '../../../../locales/en.json';
import { translate, type Catalogue } from '../../shared/i18n/translate';
import { resolveText } from './text';
import { formatCallDuration, getCallRowView, getSystemEventText, getTypingText, type SystemRowContext } from './systemRows';
import { makeEvent, member } from './testing/events';

const t = (key: string, values?: Readonly<Record<string, unknown>>) => translate(en as unknown as Catalogue, key, values);
const ALICE = '@alice:example.org';
const BOB = '@bob:example.org';
const names: Record<string, string> = { [ALICE]: 'Alice', [BOB]: '@bob:example.org', '@empty:x': '' };
const group: SystemRowContext = { isDirect: false, getMemberName: (id) => names[id] };
const chat: SystemRowContext = { ...group, isDirect: true };
const row = (ev: ReturnType<typeof makeEvent>, ctx = group) => {
  const r = getSystemEventText(ev, ctx);
  return r && resolveText(r.text, t);
};

describe('membership rows', () => {
  it.each([
    ['invite', member('invite', BOB, { sender: ALICE }), 'Alice invited bob'],
    ['join after invite', member('join', BOB, { sender: BOB, prev: { membership: 'invite' } }), 'bob joined after invitation'],
    ['name change', member('join', ALICE, { sender: ALICE, prev: { membership: 'join', displayname: 'Al' }, content: { displayname: 'Alice' } }), 'Al changed name to Alice'],
    ['name change without old name', member('join', ALICE, { sender: ALICE, prev: { membership: 'join' }, content: { displayname: 'Ally' } }), 'Alice changed name to Ally'],
    ['name removed', member('join', ALICE, { sender: ALICE, prev: { membership: 'join', displayname: 'Al' } }), 'Al removed their name'],
    ['avatar only', member('join', ALICE, { sender: ALICE, prev: { membership: 'join', displayname: 'A', avatar_url: 'mxc://a/1' }, content: { displayname: 'A', avatar_url: 'mxc://a/2' } }), 'Alice changed avatar'],
    ['rejoin without change', member('join', ALICE, { sender: ALICE, prev: { membership: 'join' } }), 'Alice joined'],
    ['first join', member('join', ALICE, { sender: ALICE }), 'Alice joined'],
    ['reject invite', member('leave', BOB, { sender: BOB, prev: { membership: 'invite' } }), 'bob rejected invitation'],
    ['leave', member('leave', BOB, { sender: BOB, prev: { membership: 'join' } }), 'bob left'],
    ['unban', member('leave', BOB, { sender: ALICE, prev: { membership: 'ban' } }), 'Alice unbanned bob'],
    ['cancel invite', member('leave', BOB, { sender: ALICE, prev: { membership: 'invite' } }), 'Alice cancelled invitation for bob'],
    ['kick', member('leave', BOB, { sender: ALICE, prev: { membership: 'join' } }), 'Alice kicked bob'],
    ['ban', member('ban', BOB, { sender: ALICE }), 'Alice banned bob'],
    ['knock', member('knock', '@carol:x', { sender: '@carol:x', content: { displayname: 'Carol' } }), 'Carol membership changed'],
    ['join without state key', member('join', undefined, { sender: ALICE }), 'Alice joined'],
    ['leave without state key', member('leave', undefined, { sender: BOB }), 'bob left'],
    ['invite without state key', member('invite', undefined, { sender: ALICE }), null],
    ['ban without state key', member('ban', undefined, { sender: ALICE }), null],
    ['member with empty name', member('join', '@empty:x', { sender: '@empty:x' }), 'Unknown joined'],
    ['not a member, localpart', member('invite', '@zed:x', { sender: ALICE }), 'Alice invited zed'],
  ])('%s', (_name, ev, text) => {
    expect(row(ev)).toBe(text);
  });
});

describe('room rows', () => {
  const state = (type: string, content: Record<string, unknown>) => makeEvent(type, content, { sender: ALICE, stateKey: '' });
  it.each([
    ['create, chat', state('m.room.create', {}), chat, 'Alice created this chat'],
    ['create, group', state('m.room.create', {}), group, 'Alice created this group'],
    ['encryption', state('m.room.encryption', { algorithm: 'm.megolm.v1.aes-sha2' }), group, 'Alice enabled end-to-end encryption'],
    ['name', state('m.room.name', { name: 'Plans' }), group, 'Alice changed group name to "Plans"'],
    ['name, chat', state('m.room.name', { name: 'Plans' }), chat, 'Alice changed chat name to "Plans"'],
    ['name removed', state('m.room.name', {}), group, 'Alice removed group name'],
    ['topic', state('m.room.topic', { topic: 't' }), chat, 'Alice changed chat topic'],
    ['topic removed', state('m.room.topic', { topic: '' }), group, 'Alice removed group topic'],
    ['avatar', state('m.room.avatar', { url: 'mxc://a/b' }), chat, 'Alice changed chat avatar'],
    ['deleted one', makeEvent('m.room.message', { msgtype: 'm.notice', body: 'x', 'io.veyra.delete_all_notice': { deleted_count: 1, deleted_by: ALICE } }, { sender: ALICE }), group, 'Alice deleted 1 message'],
    ['deleted many', makeEvent('m.room.message', { msgtype: 'm.notice', body: 'x', 'io.veyra.delete_all_notice': { deleted_count: 12 } }, { sender: ALICE }), group, 'Alice deleted 12 messages'],
    ['deleted, no count', makeEvent('m.room.message', { msgtype: 'm.notice', body: 'x', 'io.veyra.delete_all_notice': {} }, { sender: ALICE }), group, 'Alice deleted 0 messages'],
    ['auto-delete on', makeEvent('m.room.message', { msgtype: 'm.notice', body: 'x', 'io.veyra.auto_delete_notice': { action: 'enabled', max_age: 3600 } }, { sender: ALICE }), group, 'Alice enabled auto-delete'],
    ['auto-delete off', makeEvent('m.room.message', { msgtype: 'm.notice', body: 'x', 'io.veyra.auto_delete_notice': { action: 'disabled' } }, { sender: ALICE }), group, 'Alice disabled auto-delete'],
    ['sender not a member', makeEvent('m.room.create', {}, { sender: '@zed:x', stateKey: '' }), group, 'zed created this group'],
    ['undecrypted', makeEvent('m.room.encrypted', { ciphertext: 'x' }), group, null],
    ['poll end', makeEvent('org.matrix.msc3381.poll.end', {}), group, null],
  ])('%s', (_name, ev, ctx, text) => {
    expect(row(ev, ctx)).toBe(text);
  });
});

describe('call rows', () => {
  const invite = (sender: string) => makeEvent('m.call.invite', { call_id: 'c' }, { sender });
  const base = { isVideo: false, rejected: false };
  const view = (sender: string, summary?: Parameters<typeof getCallRowView>[1]) => {
    const v = getCallRowView(invite(sender), summary, ALICE);
    return [resolveText(v.title, t), resolveText(v.status, t), v.direction, v.missed];
  };
  const at = (h: number, m: number, s: number, ms = 0) => Date.UTC(2024, 0, 1, h, m, s, ms);

  it.each([
    ['duration over an hour', ALICE, { ...base, isVideo: true, answeredTs: at(10, 0, 0), endedTs: at(11, 2, 3, 400) }, ['Video call', '1:02:03', 'outgoing', false]],
    ['short call', BOB, { ...base, answeredTs: 1000, endedTs: 66_600 }, ['Voice call', '1:06', 'incoming', false]],
    ['in progress', BOB, { ...base, answeredTs: 1000 }, ['Voice call', 'In progress', 'incoming', false]],
    ['declined incoming', BOB, { ...base, rejected: true, endedTs: 5 }, ['Voice call', 'Declined', 'incoming', true]],
    ['declined outgoing', ALICE, { ...base, rejected: true, endedTs: 5 }, ['Voice call', 'Declined', 'outgoing', false]],
    ['missed', BOB, { ...base, endedTs: 5 }, ['Voice call', 'Missed', 'incoming', true]],
    ['no answer', ALICE, { ...base, endedTs: 5 }, ['Voice call', 'No answer', 'outgoing', false]],
    ['ringing out', ALICE, base, ['Voice call', 'Outgoing call', 'outgoing', false]],
    ['no summary', BOB, undefined, ['Voice call', 'Incoming call', 'incoming', false]],
  ])('%s', (_name, sender, summary, expected) => {
    expect(view(sender, summary)).toEqual(expected);
  });

  it.each([
    [0, '0:00'],
    [-5000, '0:00'],
    [59_499, '0:59'],
    [59_500, '1:00'],
    [3_600_000, '1:00:00'],
    [36_061_000, '10:01:01'],
  ])('duration %d ms → %s', (ms, text) => {
    expect(formatCallDuration(ms)).toBe(text);
  });
});

describe('typing line', () => {
  it.each([
    [[], null],
    [['alice'], 'alice is typing'],
    [['alice', 'bob'], 'alice and bob are typing'],
    [['alice', 'bob', 'carol'], 'alice and 2 others are typing'],
  ])('%j', (list, text) => {
    const ref = getTypingText(list);
    expect(ref && resolveText(ref, t)).toBe(text);
  });
});
