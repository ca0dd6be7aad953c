import { useCallback, useRef, useSyncExternalStore } from 'react';
import { RoomStateEvent, type MatrixEvent, type Room } from 'matrix-js-sdk';
import { isEffectiveDMRoom } from '../../system/matrix';
import { roomPowerFacts, type RoomPowerFacts } from '../room-settings';
import { AUTO_DELETE_EVENT_TYPE, autoDeletePermissions, parseAutoDeleteContent, type AutoDeletePermissions, type AutoDeleteSetting } from './rules';

/** A value read from the room's state, read again whenever a state event of one of `types` arrives. */
function useRoomStateValue<T>(room: Room, types: readonly string[], read: () => T, same: (a: T, b: T) => boolean): T {
  const key = types.join('|');
  const subscribe = useCallback(
    (listener: () => void) => {
      const wanted = new Set(key.split('|'));
      const onEvent = (event: MatrixEvent) => {
        if (wanted.has(event.getType())) listener();
      };
      room.on(RoomStateEvent.Events, onEvent);
      return () => void room.removeListener(RoomStateEvent.Events, onEvent);
    },
    [room, key],
  );
  // The same value object while nothing it holds changed: the store must not see a new snapshot on every read.
  const cached = useRef<{ value: T } | undefined>(undefined);
  return useSyncExternalStore(subscribe, () => {
    const value = read();
    if (cached.current && same(cached.current.value, value)) return cached.current.value;
    cached.current = { value };
    return value;
  });
}

const sameSetting = (a: AutoDeleteSetting | null, b: AutoDeleteSetting | null) =>
  a === b || (!!a && !!b && a.enabled === b.enabled && a.maxAge === b.maxAge && a.enabledBy === b.enabledBy && a.enabledAt === b.enabledAt);

export function readAutoDeleteSetting(room: Room): AutoDeleteSetting | null {
  return parseAutoDeleteContent(room.currentState.getStateEvents(AUTO_DELETE_EVENT_TYPE, '')?.getContent());
}

/** The room's auto-delete setting, following its state. */
export function useAutoDeleteSetting(room: Room): AutoDeleteSetting | null {
  return useRoomStateValue(room, [AUTO_DELETE_EVENT_TYPE], () => readAutoDeleteSetting(room), sameSetting);
}

const POWER_TYPES = ['m.room.power_levels', 'm.room.create', 'm.room.member', 'm.room.name', 'm.room.canonical_alias'];

export function readAutoDeletePermissions(room: Room, userId: string, facts: RoomPowerFacts = roomPowerFacts(room)): AutoDeletePermissions {
  return autoDeletePermissions(facts, userId, isEffectiveDMRoom(room));
}

/** Whether the user may choose the interval and run the deletion, following power levels and membership. */
export function useAutoDeletePermissions(room: Room, userId: string): AutoDeletePermissions {
  return useRoomStateValue(room, POWER_TYPES, () => readAutoDeletePermissions(room, userId), (a, b) => a.canSet === b.canSet && a.canRun === b.canRun);
}
