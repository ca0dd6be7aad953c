import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { EventTimeline, MatrixEvent, ReceiptType, type MatrixClient, type Room } from 'matrix-js-sdk';
import { ME, makeClient, makeRoom, messageEvent } from '../../system/matrix/testing/fixtures';
import { RoomMessagesModel } from './roomMessages';

interface Harness {
  client: MatrixClient;
  model: RoomMessagesModel;
  pages: Array<{ roomId: string; limit: number }>;
  receipts: Array<{ eventId: string | undefined; type: string | undefined }>;
  /** Older events each room hands out per page, oldest first. */
  older: Map<string, MatrixEvent[][]>;
  showReadReceipts: { value: boolean };
}

/** A model over a real client whose paging adds the prepared pages to the live timeline. */
function harness(): Harness {
  const client = makeClient();
  const pages: Harness['pages'] = [];
  const receipts: Harness['receipts'] = [];
  const older = new Map<string, MatrixEvent[][]>();
  const showReadReceipts = { value: true };
  client.paginateEventTimeline = vi.fn(async (timeline: EventTimeline, opts: { limit?: number }) => {
    const room = timeline.getRoomId() ? client.getRoom(timeline.getRoomId()!)! : undefined;
    pages.push({ roomId: room?.roomId ?? '?', limit: opts.limit ?? 0 });
    await Promise.resolve();
    const page = room ? older.get(room.roomId)?.shift() : undefined;
    if (room && page) room.addEventsToTimeline([...page].reverse(), true, false, timeline, older.get(room.roomId)!.length ? 'more' : undefined);
    if (!older.get(room?.roomId ?? '')?.length) timeline.setPaginationToken(null, EventTimeline.BACKWARDS);
    return (older.get(room?.roomId ?? '')?.length ?? 0) > 0;
  }) as never;
  client.sendReadReceipt = vi.fn(async (ev: MatrixEvent | null, type?: ReceiptType) => {
    receipts.push({ eventId: ev?.getId(), type });
    return {};
  }) as never;
  const model = new RoomMessagesModel(client, { showReadReceipts: () => showReadReceipts.value, decryptDelayMs: 0 });
  return { client, model, pages, receipts, older, showReadReceipts };
}

const texts = (model: RoomMessagesModel) => model.store.getState().snapshot.messages.map((e) => e.getContent().body);
const flush = () => vi.advanceTimersByTimeAsync(0);

async function roomWith(client: MatrixClient, bodies: string[], id?: string): Promise<Room> {
  const roomId = id ?? `!r${Math.random().toString(36).slice(2)}:hs`;
  const room = await makeRoom(client, { id: roomId, myMembership: 'join', members: [{ userId: ME }, { userId: '@other:hs' }] });
  await room.addLiveEvents(bodies.map((body) => messageEvent(roomId, { body })), { addToState: false });
  room.getLiveTimeline().setPaginationToken('more', EventTimeline.BACKWARDS);
  return room;
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('opening a room', () => {
  it('shows what the room holds at once, pages back 100 events once, then marks it read', async () => {
    const h = harness();
    const room = await roomWith(h.client, ['three', 'four', 'five']);
    h.older.set(room.roomId, [[messageEvent(room.roomId, { body: 'one' }), messageEvent(room.roomId, { body: 'two' })]]);

    h.model.open(room);
    expect(texts(h.model)).toEqual(['three', 'four', 'five']);
    expect(h.model.store.getState().isLoadingHistory).toBe(true);
    await flush();
    expect(h.pages).toEqual([{ roomId: room.roomId, limit: 100 }]);
    expect(texts(h.model)).toEqual(['one', 'two', 'three', 'four', 'five']);
    expect(h.model.store.getState()).toMatchObject({ isLoadingHistory: false, canLoadOlder: false });
    expect(h.receipts).toEqual([{ eventId: room.getLiveTimeline().getEvents().at(-1)!.getId(), type: ReceiptType.Read }]);
  });

  it('sends the private receipt when read receipts are not shared', async () => {
    const h = harness();
    h.showReadReceipts.value = false;
    h.model.open(await roomWith(h.client, ['a', 'b', 'c']));
    await flush();
    expect(h.receipts.map((r) => r.type)).toEqual([ReceiptType.ReadPrivate]);
  });

  it('pages a room only once while the chat area lives; closing forgets it', async () => {
    const h = harness();
    const a = await roomWith(h.client, ['a1', 'a2', 'a3']);
    const b = await roomWith(h.client, ['b1', 'b2', 'b3']);
    h.model.open(a);
    await flush();
    h.model.open(b);
    await flush();
    h.model.open(a);
    await flush();
    expect(h.pages.map((p) => p.roomId)).toEqual([a.roomId, b.roomId]);
    h.model.close();
    expect(texts(h.model)).toEqual([]);
    h.model.open(a);
    await flush();
    expect(h.pages.map((p) => p.roomId)).toEqual([a.roomId, b.roomId, a.roomId]);
  });

  it('retries once on the next live event when the first page left at most 2 events', async () => {
    const h = harness();
    const room = await roomWith(h.client, ['only']);
    h.model.open(room);
    await flush();
    expect(h.pages).toHaveLength(1);
    // Two events in a burst: one retry, not two.
    await room.addLiveEvents([messageEvent(room.roomId, { body: 'x' }), messageEvent(room.roomId, { body: 'y' })], { addToState: false });
    await flush();
    expect(h.pages).toHaveLength(2);
    await room.addLiveEvents([messageEvent(room.roomId, { body: 'z' })], { addToState: false });
    await flush();
    expect(h.pages).toHaveLength(2);
  });

  it('drops the result of a page that finishes after the room was switched', async () => {
    const h = harness();
    const a = await roomWith(h.client, ['a1', 'a2', 'a3']);
    const b = await roomWith(h.client, ['b1', 'b2', 'b3']);
    h.older.set(a.roomId, [[messageEvent(a.roomId, { body: 'a0' })]]);
    h.model.open(a);
    h.model.open(b);
    await flush();
    expect(h.model.store.getState().roomId).toBe(b.roomId);
    expect(texts(h.model)).toEqual(['b1', 'b2', 'b3']);
    expect(h.receipts.map((r) => r.eventId)).toEqual([b.getLiveTimeline().getEvents().at(-1)!.getId()]);
  });
});

describe('live updates', () => {
  it('recomputes on each event and sends one receipt 1 s after a burst', async () => {
    const h = harness();
    const room = await roomWith(h.client, ['a', 'b', 'c']);
    h.model.open(room);
    await flush();
    h.receipts.length = 0;
    for (const body of ['d', 'e', 'f']) {
      await room.addLiveEvents([messageEvent(room.roomId, { body })], { addToState: false });
      await vi.advanceTimersByTimeAsync(400);
    }
    expect(texts(h.model)).toEqual(['a', 'b', 'c', 'd', 'e', 'f']);
    expect(h.receipts).toEqual([]);
    await vi.advanceTimersByTimeAsync(600);
    expect(h.receipts.map((r) => r.eventId)).toEqual([room.getLiveTimeline().getEvents().at(-1)!.getId()]);
  });

  it('ignores other rooms and stops listening when the room is left', async () => {
    const h = harness();
    const shown = await roomWith(h.client, ['a', 'b', 'c']);
    const other = await roomWith(h.client, ['x', 'y', 'z']);
    h.model.open(shown);
    await flush();
    h.receipts.length = 0;
    await other.addLiveEvents([messageEvent(other.roomId, { body: 'elsewhere' })], { addToState: false });
    await shown.addLiveEvents([messageEvent(shown.roomId, { body: 'pending receipt' })], { addToState: false });
    h.model.open(null);
    await vi.advanceTimersByTimeAsync(2_000);
    expect(h.receipts).toEqual([]);
    expect(texts(h.model)).toEqual([]);
  });

  it('reloads a room the user joined from an invitation', async () => {
    const h = harness();
    const room = await roomWith(h.client, ['a', 'b', 'c']);
    h.model.open(room);
    await flush();
    h.older.set(room.roomId, [[messageEvent(room.roomId, { body: 'earlier' })]]);
    room.getLiveTimeline().setPaginationToken('more', EventTimeline.BACKWARDS);
    room.updateMyMembership('invite');
    room.updateMyMembership('join');
    await flush();
    expect(h.pages).toHaveLength(2);
    expect(texts(h.model)[0]).toBe('earlier');
  });
});

describe('older history and jumps', () => {
  it('loads one older page at a time, and none when the beginning is loaded', async () => {
    const h = harness();
    const room = await roomWith(h.client, ['5', '6', '7']);
    h.older.set(room.roomId, [[messageEvent(room.roomId, { body: '4' })], [messageEvent(room.roomId, { body: '3' })]]);
    h.model.open(room);
    await flush();
    expect(h.model.store.getState().canLoadOlder).toBe(true);
    const first = h.model.loadOlder();
    const second = h.model.loadOlder();
    await flush();
    await Promise.all([first, second]);
    expect(texts(h.model)).toEqual(['3', '4', '5', '6', '7']);
    expect(h.pages).toHaveLength(2);
    expect(h.model.store.getState()).toMatchObject({ canLoadOlder: false, isLoadingOlder: false });
    await h.model.loadOlder();
    expect(h.pages).toHaveLength(2);
  });

  it('pages until the event is loaded and reports whether it was found', async () => {
    const h = harness();
    const room = await roomWith(h.client, ['c', 'd', 'e']);
    const target = messageEvent(room.roomId, { body: 'target' });
    h.older.set(room.roomId, [[messageEvent(room.roomId, { body: 'b' })], [target, messageEvent(room.roomId, { body: 'a' })]]);
    h.model.open(room);
    await flush();
    const found = h.model.loadUntilEvent(target.getId()!);
    await flush();
    await expect(found).resolves.toBe(true);
    expect(texts(h.model)).toContain('target');
    await expect(h.model.loadUntilEvent('$nowhere')).resolves.toBe(false);
  });
});

describe('reactions and votes', () => {
  it('sends a reaction, redacts the own confirmed one on the second toggle, and logs failures', async () => {
    const h = harness();
    const room = await roomWith(h.client, ['a', 'b', 'hello']);
    h.model.open(room);
    await flush();
    const target = room.getLiveTimeline().getEvents().at(-1)!.getId()!;
    const sendEvent = vi.fn(async () => ({ event_id: '$sent' }));
    const redactEvent = vi.fn(async () => ({ event_id: '$redaction' }));
    Object.assign(h.client, { sendEvent, redactEvent });

    await h.model.sendReaction(target, '👍');
    expect(sendEvent).toHaveBeenCalledWith(room.roomId, 'm.reaction', { 'm.relates_to': { rel_type: 'm.annotation', event_id: target, key: '👍' } });

    const own = new MatrixEvent({
      type: 'm.reaction',
      sender: ME,
      event_id: '$mine',
      room_id: room.roomId,
      origin_server_ts: 5,
      content: { 'm.relates_to': { rel_type: 'm.annotation', event_id: target, key: '👍' } },
    });
    await room.addLiveEvents([own], { addToState: false });
    await h.model.sendReaction(target, '👍');
    expect(redactEvent).toHaveBeenCalledWith(room.roomId, '$mine');

    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    sendEvent.mockRejectedValueOnce(new Error('offline'));
    await h.model.sendReaction(target, '🔥');
    expect(warn).toHaveBeenCalledWith('Failed to toggle reaction:', expect.any(Error));
  });

  it('sends a poll vote as a reference with one answer', async () => {
    const h = harness();
    const room = await roomWith(h.client, ['a', 'b', 'c']);
    h.model.open(room);
    await flush();
    const sendEvent = vi.fn(async () => ({ event_id: '$vote' }));
    Object.assign(h.client, { sendEvent });
    await h.model.sendPollVote('$poll', 'a2');
    expect(sendEvent).toHaveBeenCalledWith(room.roomId, 'org.matrix.msc3381.poll.response', {
      'm.relates_to': { rel_type: 'm.reference', event_id: '$poll' },
      'org.matrix.msc3381.poll.response': { answers: ['a2'] },
    });
  });
});
