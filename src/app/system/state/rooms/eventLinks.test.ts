import { MatrixEvent, MatrixEventEvent, Room, RoomEvent } from 'matrix-js-sdk';
import { ThreadEvent, type Thread } from 'matrix-js-sdk/lib/models/thread';
import { TypedEventEmitter } from 'matrix-js-sdk/lib/models/typed-event-emitter';
import { beforeAll, describe, expect, it } from 'vitest';
import { makeClient, makeRoom, ME } from '../../matrix/testing/fixtures';
import { installEventLinks, Route, routeOf } from './eventLinks';

beforeAll(() => installEventLinks());

type Loose = { emit(name: string, ...args: unknown[]): boolean; on(name: string, fn: (...args: unknown[]) => void): void; reEmitter: unknown };
/** The emitters without their typed event maps, to emit and hear any name. */
const loose = (emitter: unknown) => emitter as Loose;

const raw = (id: string, roomId = '!r:hs') => ({ event_id: id, room_id: roomId, type: 'm.room.message', sender: '@a:hs', origin_server_ts: 1, content: { msgtype: 'm.text', body: 'hi' } });

describe('event links', () => {
  it('messages mapped by the client pass their events on to the client and the room without listening on the message', async () => {
    const client = makeClient();
    const room = await makeRoom(client, { id: '!r:hs', myMembership: 'join' });
    const event = client.getEventMapper()(raw('$1'));
    // Messages of one room share one route: nothing is kept per message.
    expect(routeOf(event)).toBeInstanceOf(Route);
    expect(routeOf(client.getEventMapper()(raw('$other')))).toBe(routeOf(event));
    expect(event.listenerCount(MatrixEventEvent.Replaced)).toBe(0);
    expect(event.listenerCount(MatrixEventEvent.BeforeRedaction)).toBe(0);
    expect((event as unknown as { _events?: object })._events).toBeUndefined();

    const seen: string[] = [];
    loose(client).on(MatrixEventEvent.Replaced, (e, extra) => seen.push(`client replaced ${(e as MatrixEvent).getId()} ${(extra as MatrixEvent | undefined)?.getId()}`));
    loose(client).on(MatrixEventEvent.VisibilityChange, (e, visible) => seen.push(`client visibility ${(e as MatrixEvent).getId()} ${visible}`));
    loose(room).on(MatrixEventEvent.BeforeRedaction, (e) => seen.push(`room before-redaction ${(e as MatrixEvent).getId()}`));
    // Own listeners still run, after the client's and the room's (as the library's re-emitter did).
    event.on(MatrixEventEvent.Replaced, () => seen.push('own replaced'));

    event.makeReplaced(new MatrixEvent({ ...raw('$edit'), content: { 'm.new_content': { body: 'x', msgtype: 'm.text' }, 'm.relates_to': { rel_type: 'm.replace', event_id: '$1' } } }));
    event.emit(MatrixEventEvent.VisibilityChange, event, false);
    event.emit(MatrixEventEvent.BeforeRedaction, event, new MatrixEvent(raw('$redaction')));
    expect(seen).toEqual(['client replaced $1 $1', 'own replaced', 'client visibility $1 false', 'room before-redaction $1']);

    // Mapping the same message again (a later sync) does not pass its events on twice.
    client.getEventMapper()(raw('$1'));
    room.getUnfilteredTimelineSet().addLiveEvent(event, { addToState: false });
    expect(client.getEventMapper()(raw('$1'))).toBe(event);
    seen.length = 0;
    event.emit(MatrixEventEvent.VisibilityChange, event, true);
    expect(seen).toEqual(['client visibility $1 true']);
  });

  it('stops passing on when asked, keeps threads re-emitting through the message, and drops an unheard "error" as the library does', () => {
    class Target extends TypedEventEmitter<string, Record<string, (...args: unknown[]) => void>> {}
    const target = new Target();
    const reEmitter = (new MatrixEvent({}) as unknown as { reEmitter: { constructor: new (t: unknown) => { reEmit(s: unknown, n: string[]): void; stopReEmitting(s: unknown, n: string[]): void } } }).reEmitter;
    const forTarget = new reEmitter.constructor(target);
    const event = new MatrixEvent(raw('$2'));
    const got: unknown[][] = [];
    target.on('a', (...args) => got.push(args));
    target.on('b', (...args) => got.push(args));
    forTarget.reEmit(event, ['a', 'b', 'error']);
    forTarget.reEmit(event, ['a']);
    loose(event).emit('a', 1);
    expect(got).toEqual([[1, event]]);
    expect(() => loose(event).emit('error', new Error('x'))).not.toThrow();

    forTarget.stopReEmitting(event, ['a']);
    loose(event).emit('a', 2);
    loose(event).emit('b', 3);
    expect(got).toEqual([[1, event], [3, event]]);

    // A thread's updates reach the message through its (now lazily made) re-emitter.
    const thread = new (class extends TypedEventEmitter<string, Record<string, () => void>> {
      id = '$root';
    })();
    let updates = 0;
    event.on(ThreadEvent.Update, () => updates++);
    event.setThread(thread as unknown as Thread);
    thread.emit(ThreadEvent.Update);
    event.setThread(undefined);
    thread.emit(ThreadEvent.Update);
    expect(updates).toBe(1);
  });

  it('other sources share one listener per target and name, heard in the order it was added, and stop when asked', () => {
    const client = makeClient();
    // Rooms not yet passed on to the client (the sync does that right after making one).
    const one = new Room('!r2:hs', client, ME);
    const two = new Room('!r3:hs', client, ME);
    const heard: string[] = [];
    one.on(RoomEvent.Name, () => heard.push('own, added first'));
    client.reEmitter.reEmit(one, [RoomEvent.Name]);
    client.reEmitter.reEmit(one, [RoomEvent.Name]);
    client.reEmitter.reEmit(two, [RoomEvent.Name]);
    one.on(RoomEvent.Name, () => heard.push('own, added last'));
    loose(client).on(RoomEvent.Name, (room, source) => heard.push(`client ${(room as Room).roomId} from ${(source as Room).roomId}`));

    one.emit(RoomEvent.Name, one);
    two.emit(RoomEvent.Name, two);
    expect(heard).toEqual(['own, added first', 'client !r2:hs from !r2:hs', 'own, added last', 'client !r3:hs from !r3:hs']);
    const forwarder = one.listeners(RoomEvent.Name).find((fn) => two.listeners(RoomEvent.Name).includes(fn));
    expect(forwarder).toBeDefined();

    client.reEmitter.stopReEmitting(one, [RoomEvent.Name]);
    heard.length = 0;
    one.emit(RoomEvent.Name, one);
    two.emit(RoomEvent.Name, two);
    expect(heard).toEqual(['own, added first', 'own, added last', 'client !r3:hs from !r3:hs']);
  });
});
