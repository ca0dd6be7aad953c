// Small builders of Matrix events and rooms for the message rules' tests.
import { MatrixEvent, type IContent, type MatrixEvent as Ev, type Room } from 'matrix-js-sdk';

let seq = 0;

export interface EventOptions {
  id?: string;
  sender?: string;
  ts?: number;
  stateKey?: string;
  prev?: IContent;
  redacts?: string;
  redacted?: boolean;
  status?: MatrixEvent['status'];
}

export function makeEvent(type: string, content: IContent = {}, o: EventOptions = {}): MatrixEvent {
  seq += 1;
  const ev = new MatrixEvent({
    type,
    content,
    event_id: o.id ?? `$e${seq}`,
    sender: o.sender ?? '@alice:example.org',
    origin_server_ts: o.ts ?? 1_700_000_000_000 + seq * 1000,
    room_id: '!room:example.org',
    ...(o.stateKey !== undefined ? { state_key: o.stateKey } : {}),
    ...(o.redacts !== undefined ? { redacts: o.redacts } : {}),
    unsigned: {
      ...(o.prev ? { prev_content: o.prev } : {}),
      ...(o.redacted ? { redacted_because: { type: 'm.room.redaction', content: {}, sender: '@alice:example.org' } } : {}),
    },
  } as never);
  if (o.status !== undefined) ev.status = o.status;
  return ev;
}

export const text = (body: string, o: EventOptions = {}) => makeEvent('m.room.message', { msgtype: 'm.text', body }, o);

export const reaction = (target: string, key: string, o: EventOptions = {}) =>
  makeEvent('m.reaction', { 'm.relates_to': { rel_type: 'm.annotation', event_id: target, key } }, o);

export const edit = (target: string, body: string, o: EventOptions = {}) =>
  makeEvent(
    'm.room.message',
    { msgtype: 'm.text', body: `* ${body}`, 'm.new_content': { msgtype: 'm.text', body }, 'm.relates_to': { rel_type: 'm.replace', event_id: target } },
    o,
  );

export const vote = (poll: string, answers: string[], o: EventOptions = {}) =>
  makeEvent('org.matrix.msc3381.poll.response', {
    'm.relates_to': { rel_type: 'm.reference', event_id: poll },
    'org.matrix.msc3381.poll.response': { answers },
  }, o);

export const call = (type: string, callId: string, extra: IContent = {}, o: EventOptions = {}) =>
  makeEvent(`m.call.${type}`, { call_id: callId, version: '1', ...extra }, o);

export const member = (membership: string, stateKey: string | undefined, o: EventOptions & { content?: IContent } = {}) =>
  makeEvent('m.room.member', { membership, ...o.content }, { ...o, stateKey });

/** A room stand-in exposing what the rules read. */
export function fakeRoom(events: Ev[], extra: Partial<Record<string, unknown>> = {}): Room {
  return {
    roomId: '!room:example.org',
    getLiveTimeline: () => ({ getEvents: () => events }),
    ...extra,
  } as unknown as Room;
}
