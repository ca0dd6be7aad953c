export { connectionStatus, canQueueMessages, statusOfSyncError, type ConnectionStatus } from './connectionStatus';
export { useConnectionStatus } from './useConnectionStatus';
