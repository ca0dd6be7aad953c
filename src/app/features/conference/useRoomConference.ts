// The room conference view for the join banner: recomputed when the room
// changes, on every call or member state event of the room, and when the
// next device record runs out.
import { useEffect, useReducer } from 'react';
import { RoomStateEvent, type MatrixClient, type MatrixEvent, type Room, type RoomState } from 'matrix-js-sdk';
import { participantLimitFor } from './controller';
import { CALL_EVENT_TYPE, MEMBER_EVENT_TYPE, findRunningCall, nextRecordExpiry, roomConferenceInfo, type RoomConferenceInfo, type StateLike } from './rules';

function states(room: Room, type: string): StateLike[] {
  return room.currentState.getStateEvents(type).map((ev) => ({ stateKey: ev.getStateKey() ?? '', sender: ev.getSender() ?? '', ts: ev.getTs(), content: ev.getContent() }));
}

// A timer longer than this would overflow.
const MAX_TIMER_MS = 2 ** 31 - 1;

export function useRoomConference(client: MatrixClient, room: Room): RoomConferenceInfo | null {
  const [, bump] = useReducer((n: number) => n + 1, 0);
  useEffect(() => {
    const onState = (ev: MatrixEvent, state: RoomState) => {
      if (state.roomId !== room.roomId) return;
      const type = ev.getType();
      if (type === CALL_EVENT_TYPE || type === MEMBER_EVENT_TYPE) bump();
    };
    client.on(RoomStateEvent.Events, onState);
    return () => void client.removeListener(RoomStateEvent.Events, onState);
  }, [client, room]);

  const now = Date.now();
  const calls = states(room, CALL_EVENT_TYPE);
  const members = states(room, MEMBER_EVENT_TYPE);
  const info = roomConferenceInfo(calls, members, now, participantLimitFor);
  const running = findRunningCall(calls);
  const next = running ? nextRecordExpiry(members, running.stateKey, now) : null;

  useEffect(() => {
    if (next === null) return;
    const timer = setTimeout(bump, Math.min(MAX_TIMER_MS, Math.max(0, next - Date.now()) + 50));
    return () => clearTimeout(timer);
  }, [next]);
  return info;
}
