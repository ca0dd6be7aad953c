import { describe, expect, it } from 'vitest';
import { layoutTimelineRows, type SystemRowContext } from '../../entities/message';
import { makeEvent, member, text } from '../../entities/message/testing/events';
import { ME, makeClient, makeRoom } from '../../system/matrix/testing/fixtures';
import { bubbleSignature, drawableItems, rowKey } from './timelineRows';

const ctx: SystemRowContext = { isDirect: false, getMemberName: () => undefined };

describe('drawableItems', () => {
  it('leaves out rows that draw nothing but lays out the rest as the full list says', () => {
    const first = text('hello', { sender: '@a:x', ts: 1_000 });
    const verification = makeEvent('m.room.message', { msgtype: 'm.key.verification.request', body: '' }, { sender: '@a:x', ts: 2_000 });
    const undecrypted = makeEvent('m.room.encrypted', {}, { sender: '@a:x', ts: 3_000 });
    const join = member('join', '@b:x', { sender: '@b:x', ts: 4_000 });
    const second = text('again', { sender: '@a:x', ts: 5_000 });
    const items = drawableItems(layoutTimelineRows([first, verification, undecrypted, join, second]), ctx);
    expect(items.map((i) => [i.kind, i.row.event.getId()])).toEqual([
      ['bubble', first.getId()],
      ['system', join.getId()],
      ['bubble', second.getId()],
    ]);
    // The hidden rows still break the group: the second bubble shows its header.
    expect(items[2].row.showTail).toBe(true);
  });

  it('keys a row by its event object, so a confirmed local echo keeps its key', () => {
    const echo = text('sending', { id: '~local' });
    const key = rowKey(echo);
    echo.event.event_id = '$confirmed';
    expect(rowKey(echo)).toBe(key);
    expect(rowKey(text('other'))).not.toBe(key);
  });
});

describe('bubbleSignature', () => {
  it('changes with everything the bubble draws and only then', async () => {
    const client = makeClient();
    const room = await makeRoom(client, { myMembership: 'join', members: [{ userId: ME }] });
    const ev = text('hi', { sender: ME });
    const base = { room, event: ev, showTail: true, reactions: [], isLastOwnMessage: true, readReceipt: null, edits: new Map(), pollVotes: undefined };
    const sig = bubbleSignature(base);
    expect(bubbleSignature({ ...base })).toBe(sig);
    const variants = [
      { showTail: false },
      { isLastOwnMessage: false },
      { reactions: [{ emoji: '👍', count: 1, hasReacted: false }] },
      { readReceipt: { member: null, userId: '@bob:hs', avatarUrl: null } },
      { edits: new Map([[ev.getId()!, text('* edit', { sender: ME })]]) },
      { pollVotes: new Map([['a1', new Set(['@bob:hs'])]]) },
    ];
    for (const change of variants) expect(bubbleSignature({ ...base, ...change }), JSON.stringify(Object.keys(change))).not.toBe(sig);
    ev.status = 'not_sent' as never;
    expect(bubbleSignature(base)).not.toBe(sig);
  });
});
