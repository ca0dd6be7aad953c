// Pins of one room, read from its current state whenever asked, and the
// toggle. Toggles of a room run one after another, each starting from the
// list the previous one sent (see `pinsBase`).
import { useMemo } from 'react';
import { RoomStateEvent, type MatrixClient, type Room } from 'matrix-js-sdk';
import { useRoomSignal } from '../../entities/room';
import { roomPowerFacts } from '../message-actions';
import { PINNED_EVENTS_TYPE, afterPinSend, canPin, parsePinnedEvents, pinsBase, togglePinned, type PendingPins } from './rules';

const pending = new Map<string, PendingPins>();
const queues = new Map<string, Promise<void>>();

function stateOf(room: Room): { id: string; pinned: string[] } {
  const event = room.currentState.getStateEvents(PINNED_EVENTS_TYPE, '');
  return { id: event?.getId() ?? '', pinned: parsePinnedEvents(event?.getContent()) };
}

/** The pinned ids as this page knows them now (its own unsynced changes included). */
export function currentPinned(room: Room): readonly string[] {
  const state = stateOf(room);
  return pinsBase(state.id, state.pinned, pending.get(room.roomId));
}

export function canPinInRoom(client: MatrixClient, room: Room): boolean {
  return canPin(roomPowerFacts(room), client.getSafeUserId());
}

/** Toggles the pin of `eventId`; failures are logged. */
export function togglePin(client: MatrixClient, room: Room, eventId: string): Promise<void> {
  const roomId = room.roomId;
  const previous = queues.get(roomId) ?? Promise.resolve();
  const next = previous.then(async () => {
    if (!canPinInRoom(client, room)) return;
    const state = stateOf(room);
    const list = togglePinned(pinsBase(state.id, state.pinned, pending.get(roomId)), eventId);
    try {
      const res = await client.sendStateEvent(roomId, PINNED_EVENTS_TYPE as never, { pinned: list } as never, '');
      pending.set(roomId, afterPinSend(pending.get(roomId), state.id, list, res.event_id));
    } catch (error) {
      console.warn('[Pins] Failed to toggle pin:', error);
    }
  });
  queues.set(roomId, next);
  return next;
}

export interface PinModel {
  pinned: readonly string[];
  isEventPinned(eventId: string): boolean;
  togglePin(eventId: string): Promise<void>;
  canPin: boolean;
}

/** `usePinMessage`: redraws when the room's state changes. */
export function usePinMessage(client: MatrixClient, room: Room): PinModel {
  const version = useRoomSignal(room, [RoomStateEvent.Events]);
  return useMemo(() => {
    const pinned = currentPinned(room);
    return {
      pinned,
      isEventPinned: (eventId) => currentPinned(room).includes(eventId),
      togglePin: (eventId) => togglePin(client, room, eventId),
      canPin: canPinInRoom(client, room),
    };
    // The version is what changes when the room's state does.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [client, room, version]);
}
