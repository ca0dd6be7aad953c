import { useCallback, useSyncExternalStore } from 'react';
import { ClientEvent, EventType, type MatrixClient, type MatrixEvent } from 'matrix-js-sdk';
import { isRoomMuted, pushRulesOf, type PushRulesLike } from '../../system/state/unread';

/** The user's push rules, following their account data. */
export function usePushRules(client: MatrixClient): PushRulesLike | undefined {
  const subscribe = useCallback(
    (listener: () => void) => {
      const onAccountData = (event: MatrixEvent) => {
        if (event.getType() === EventType.PushRules) listener();
      };
      client.on(ClientEvent.AccountData, onAccountData);
      return () => void client.removeListener(ClientEvent.AccountData, onAccountData);
    },
    [client],
  );
  return useSyncExternalStore(subscribe, () => pushRulesOf(client));
}

/** The row's muted mark and the menu's "Mute"/"Unmute" label. */
export function useRoomMuted(client: MatrixClient, roomId: string): boolean {
  return isRoomMuted(roomId, usePushRules(client));
}
