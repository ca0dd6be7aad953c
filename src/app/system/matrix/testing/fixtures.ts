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

export interface EventSpec {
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

export function makeEvent(spec: EventSpec): MatrixEvent {
  return new MatrixEvent({
    type: spec.type,
    sender: spec.sender ?? ME,
    content: spec.content ?? {},
    state_key: spec.stateKey,
    origin_server_ts: spec.ts ?? 1000,
    event_id: spec.id ?? nextId('$ev'),
    room_id: spec.roomId,
    unsigned: spec.unsigned,
    redacts: spec.redacts,
  });
}

export interface MemberSpec {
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

export function memberEvent(roomId: string, m: MemberSpec): MatrixEvent {
  const content: IContent = { membership: m.membership ?? 'join' };
  if (m.displayname !== undefined) content.displayname = m.displayname;
  if (m.avatarUrl !== undefined) content.avatar_url = m.avatarUrl;
  if (m.isDirect) content.is_direct = true;
  const unsigned: Record<string, unknown> = {};
  if (m.prevContent) unsigned.prev_content = m.prevContent;
  if (m.prevSender) unsigned.prev_sender = m.prevSender;
  return makeEvent({ type: 'm.room.member', roomId, stateKey: m.userId, sender: m.sender ?? m.userId, content, ts: m.ts, unsigned });
}

export function messageEvent(roomId: string, spec: Partial<EventSpec> & { body?: string } = {}): MatrixEvent {
  return makeEvent({
    type: spec.type ?? 'm.room.message',
    roomId,
    sender: spec.sender ?? '@other:hs',
    content: spec.content ?? { msgtype: 'm.text', body: spec.body ?? 'hello' },
    ts: spec.ts,
    id: spec.id,
    unsigned: spec.unsigned,
    redacts: spec.redacts,
  });
}

export interface RoomSpec {
  id?: string;
  myMembership?: string;
  members?: MemberSpec[];
  name?: string;
  canonicalAlias?: string;
  /** Extra state events. */
  state?: EventSpec[];
  /** Timeline events, oldest first (added as live events). */
  timeline?: MatrixEvent[];
  /** Register the room in the client's store (default true). */
  store?: boolean;
}

/** A room with the given state and timeline, registered with the client. */
export async function makeRoom(client: MatrixClient, spec: RoomSpec = {}): Promise<Room> {
  const roomId = spec.id ?? nextId('!room') + ':hs';
  // Created the way the sync loop does, so the client re-emits the room's events.
  const room = _createAndReEmitRoom(client, roomId, { lazyLoadMembers: true });
  const state: MatrixEvent[] = (spec.members ?? []).map((m) => memberEvent(roomId, m));
  if (spec.name !== undefined) state.push(makeEvent({ type: 'm.room.name', roomId, stateKey: '', content: { name: spec.name } }));
  if (spec.canonicalAlias !== undefined) {
    state.push(makeEvent({ type: 'm.room.canonical_alias', roomId, stateKey: '', content: { alias: spec.canonicalAlias } }));
  }
  for (const s of spec.state ?? []) state.push(makeEvent({ ...s, roomId, stateKey: s.stateKey ?? '' }));
  room.currentState.setStateEvents(state);
  if (spec.myMembership) room.updateMyMembership(spec.myMembership);
  if (spec.timeline?.length) await room.addLiveEvents(spec.timeline, { addToState: false });
  room.recalculate();
  if (spec.store !== false) client.store.storeRoom(room);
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
