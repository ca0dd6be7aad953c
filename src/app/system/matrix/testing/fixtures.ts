// Builders for real matrix-js-sdk rooms and events in unit tests.
import { ClientEvent, MatrixEvent, createClient, type IContent, type MatrixClient, type Room } from 'matrix-js-sdk';
import { _createAndReEmitRoom } from 'matrix-js-sdk/lib/sync';
import { quietMatrixSdkLogs } from './quietSdk';

quietMatrixSdkLogs();

export const ME = '@me:hs';
export const HS = 'https://hs.example';

let seq = 0;
const nextId = (prefix: string) => `${prefix}${++seq}`;

/** Routes requests by path to JSON answers; unrouted requests fail. Records every path asked for. */
export function routedFetch(routes: Record<string, (url: URL) => unknown | Promise<unknown>>) {
  const calls: string[] = [];
  const fetchFn = (async (input: RequestInfo | URL) => {
    const url = new URL(String(input instanceof Request ? input.url : input));
    calls.push(url.pathname);
    for (const [pattern, answer] of Object.entries(routes)) {
      if (new RegExp(pattern).test(url.pathname)) {
        const body = await answer(url);
        if (body instanceof Response) return body;
        return new Response(JSON.stringify(body), { status: 200, headers: { 'content-type': 'application/json' } });
      }
    }
    return new Response(JSON.stringify({ errcode: 'M_UNRECOGNIZED', error: 'no route in test' }), { status: 404 });
  }) as typeof fetch;
  return { fetchFn, calls };
}

/** A client with an in-memory store whose network calls fail unless `fetchFn` answers them. */
export function makeClient(opts: { userId?: string; fetchFn?: typeof fetch } = {}): MatrixClient {
  const fetchFn = opts.fetchFn ?? ((async (input: RequestInfo | URL) => {
    throw new Error(`unexpected request in test: ${String(input)}`);
  }) as typeof fetch);
  return createClient({ baseUrl: HS, userId: opts.userId ?? ME, deviceId: 'TESTDEVICE', accessToken: 'token', fetchFn });
}

export interface EventShape {
  type: string;
  sender?: string;
  content?: IContent;
  stateKey?: string;
  ts?: number;
  id?: string;
  roomId?: string;
  unsigned?: Record<string, unknown>;
  redacts?: string;
}

export function makeEvent(shape: EventShape): MatrixEvent {
  return new MatrixEvent({
    type: shape.type,
    sender: shape.sender ?? ME,
    content: shape.content ?? {},
    state_key: shape.stateKey,
    origin_server_ts: shape.ts ?? 1000,
    event_id: shape.id ?? nextId('$ev'),
    room_id: shape.roomId,
    unsigned: shape.unsigned,
    redacts: shape.redacts,
  });
}

export interface MemberShape {
  userId: string;
  membership?: string;
  displayname?: string;
  avatarUrl?: string;
  sender?: string;
  ts?: number;
  isDirect?: boolean;
  prevContent?: IContent;
  prevSender?: string;
}

export function memberEvent(roomId: string, m: MemberShape): MatrixEvent {
  const content: IContent = { membership: m.membership ?? 'join' };
  if (m.displayname !== undefined) content.displayname = m.displayname;
  if (m.avatarUrl !== undefined) content.avatar_url = m.avatarUrl;
  if (m.isDirect) content.is_direct = true;
  const unsigned: Record<string, unknown> = {};
  if (m.prevContent) unsigned.prev_content = m.prevContent;
  if (m.prevSender) unsigned.prev_sender = m.prevSender;
  return makeEvent({ type: 'm.room.member', roomId, stateKey: m.userId, sender: m.sender ?? m.userId, content, ts: m.ts, unsigned });
}

export function messageEvent(roomId: string, shape: Partial<EventShape> & { body?: string } = {}): MatrixEvent {
  return makeEvent({
    type: shape.type ?? 'm.room.message',
    roomId,
    sender: shape.sender ?? '@other:hs',
    content: shape.content ?? { msgtype: 'm.text', body: shape.body ?? 'hello' },
    ts: shape.ts,
    id: shape.id,
    unsigned: shape.unsigned,
    redacts: shape.redacts,
  });
}

export interface RoomShape {
  id?: string;
  myMembership?: string;
  members?: MemberShape[];
  name?: string;
  canonicalAlias?: string;
  /** Extra state events. */
  state?: EventShape[];
  /** Timeline events, oldest first (added as live events). */
  timeline?: MatrixEvent[];
  /** Register the room in the client's store (default true). */
  store?: boolean;
}

/** A room with the given state and timeline, registered with the client. */
export async function makeRoom(client: MatrixClient, shape: RoomShape = {}): Promise<Room> {
  const roomId = shape.id ?? nextId('!room') + ':hs';
  // Created the way the sync loop does, so the client re-emits the room's events.
  const room = _createAndReEmitRoom(client, roomId, { lazyLoadMembers: true });
  const state: MatrixEvent[] = (shape.members ?? []).map((m) => memberEvent(roomId, m));
  if (shape.name !== undefined) state.push(makeEvent({ type: 'm.room.name', roomId, stateKey: '', content: { name: shape.name } }));
  if (shape.canonicalAlias !== undefined) {
    state.push(makeEvent({ type: 'm.room.canonical_alias', roomId, stateKey: '', content: { alias: shape.canonicalAlias } }));
  }
  for (const s of shape.state ?? []) state.push(makeEvent({ ...s, roomId, stateKey: s.stateKey ?? '' }));
  room.currentState.setStateEvents(state);
  if (shape.myMembership) room.updateMyMembership(shape.myMembership);
  if (shape.timeline?.length) await room.addLiveEvents(shape.timeline, { addToState: false });
  room.recalculate();
  if (shape.store !== false) client.store.storeRoom(room);
  return room;
}

/** Stores account data and announces it as sync would. */
export function setAccountData(client: MatrixClient, type: string, content: unknown): MatrixEvent {
  const event = makeEvent({ type, content: content as IContent });
  const previous = client.getAccountData(type as never);
  client.store.storeAccountDataEvents([event]);
  client.emit(ClientEvent.AccountData, event, previous);
  return event;
}
