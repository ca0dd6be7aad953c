import { useCallback, useSyncExternalStore } from 'react';
import { ClientEvent, type MatrixClient } from 'matrix-js-sdk';
import { connectionStatus, type ConnectionStatus } from './connectionStatus';

/** The client's connection status, redrawn on every sync state change. */
export function useConnectionStatus(client: MatrixClient): ConnectionStatus {
  const subscribe = useCallback(
    (listener: () => void) => {
      client.on(ClientEvent.Sync, listener);
      return () => void client.removeListener(ClientEvent.Sync, listener);
    },
    [client],
  );
  return useSyncExternalStore(subscribe, () => connectionStatus(client.getSyncState(), client.getSyncStateData()?.error));
}
