import { ClientEvent, EventTimeline, SyncState, type MatrixClient, type Room } from 'matrix-js-sdk';
import { describe, expect, it } from 'vitest';
import { makeClient, makeRoom, messageEvent } from '../../matrix/testing/fixtures';
import { bindTimelineTrimming, findTrimPoint } from './timelineTrim';

describe('findTrimPoint', () => {
  const ids = (n: number) => Array.from({ length: n }, (_, i) => `$e${i}`);
  const marks = (pairs: Array<[number, string]>) => new Map(pairs.map(([i, t]) => [`$e${i}`, t]));
  const limits = { keep: 3, above: 6 };
  it.each([
    ['short enough', 6, [[2, 't2']], null],
    ['cuts at the newest boundary that keeps enough', 10, [[2, 't2'], [5, 't5'], [8, 't8']], { cut: 5, token: 't5' }],
    ['a boundary exactly `keep` from the end', 10, [[7, 't7']], { cut: 7, token: 't7' }],
    ['no boundary old enough', 10, [[9, 't9']], null],
    ['a boundary at the first event cuts nothing', 10, [[0, 't0']], null],
    ['no boundaries', 10, [], null],
  ] as const)('%s', (_name, count, pairs, expected) => {
    expect(findTrimPoint(ids(count), marks(pairs as unknown as Array<[number, string]>), limits)).toEqual(expected);
  });
});

describe('bindTimelineTrimming', () => {
  it('cuts rooms not open at a sync boundary and hands the timeline the token to load the rest again; the open room only while its reader is at the end', async () => {
    const client = makeClient();
    const idle = await makeRoom(client, { id: '!idle:hs', myMembership: 'join' });
    const open = await makeRoom(client, { id: '!open:hs', myMembership: 'join' });
    idle.getLiveTimeline().setPaginationToken('start-idle', EventTimeline.BACKWARDS);
    open.getLiveTimeline().setPaginationToken('start-open', EventTimeline.BACKWARDS);
    const timers: Array<() => void> = [];
    let openAtEnd = false;
    const unbind = bindTimelineTrimming(client, () => '!open:hs', {
      limits: { keep: 3, above: 6 },
      openLimits: { keep: 5, above: 7 },
      readingLatest: () => openAtEnd,
      setTimer: ((fn: () => void) => (timers.push(fn), timers.length)) as never,
      clearTimer: (() => undefined) as never,
    });

    client.emit(ClientEvent.Sync, SyncState.Syncing, SyncState.Syncing, { nextSyncToken: 's0' } as never);
    for (let n = 1; n <= 4; n++) {
      for (const room of [idle, open]) await room.addLiveEvents([1, 2].map((k) => messageEvent(room.roomId, { body: `s${n}-${k}` })), { addToState: false });
      client.emit(ClientEvent.Sync, SyncState.Syncing, SyncState.Syncing, { nextSyncToken: `s${n}` } as never);
    }
    timers.splice(0).forEach((run) => run());

    const bodies = (room: Room) => room.getLiveTimeline().getEvents().map((e) => e.getContent().body);
    // Events of sync 3 onwards follow the token of sync 2.
    expect(bodies(idle)).toEqual(['s3-1', 's3-2', 's4-1', 's4-2']);
    expect(idle.getLiveTimeline().getPaginationToken(EventTimeline.BACKWARDS)).toBe('s2');
    expect(idle.findEventById(idle.getLiveTimeline().getEvents()[0].getId()!)).toBeDefined();
    // The open room's reader is scrolled back: nothing of it goes.
    expect(bodies(open)).toHaveLength(8);
    expect(open.getLiveTimeline().getPaginationToken(EventTimeline.BACKWARDS)).toBe('start-open');
    // Back at the newest messages, it keeps its larger window.
    openAtEnd = true;
    client.emit(ClientEvent.Sync, SyncState.Syncing, SyncState.Syncing, { nextSyncToken: 's4b' } as never);
    timers.splice(0).forEach((run) => run());
    expect(bodies(open)).toEqual(['s2-1', 's2-2', 's3-1', 's3-2', 's4-1', 's4-2']);
    expect(open.getLiveTimeline().getPaginationToken(EventTimeline.BACKWARDS)).toBe('s1');

    // The first events of a timeline continue from the timeline's own token.
    const fresh = await makeRoom(client, { id: '!fresh:hs', myMembership: 'join' });
    fresh.getLiveTimeline().setPaginationToken('prev-batch', EventTimeline.BACKWARDS);
    await fresh.addLiveEvents(Array.from({ length: 8 }, (_, k) => messageEvent(fresh.roomId, { body: `f${k}` })), { addToState: false });
    client.emit(ClientEvent.Sync, SyncState.Syncing, SyncState.Syncing, { nextSyncToken: 's5' } as never);
    timers.splice(0).forEach((run) => run());
    // Its only boundary is its first event: nothing can be cut without a gap.
    expect(bodies(fresh)).toHaveLength(8);
    expect(fresh.getLiveTimeline().getPaginationToken(EventTimeline.BACKWARDS)).toBe('prev-batch');
    unbind();
  });
});
