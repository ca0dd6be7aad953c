import { describe, expect, it } from 'vitest';
import { SyncState } from 'matrix-js-sdk';
import { canQueueMessages, connectionStatus } from './connectionStatus';

class ConnectionError extends Error {
  override name = 'ConnectionError';
}
const httpError = (httpStatus: number, errcode?: string) => Object.assign(new Error('http'), { httpStatus, errcode });

describe('connectionStatus', () => {
  it.each([
    ['syncing', SyncState.Syncing, undefined, 'online'],
    ['prepared', SyncState.Prepared, undefined, 'online'],
    ['catching up after a loss', SyncState.Catchup, undefined, 'online'],
    ['not started', null, undefined, 'online'],
    ['server stopped', SyncState.Reconnecting, new ConnectionError('Failed to fetch'), 'offline'],
    ['server stopped, several failures', SyncState.Error, new ConnectionError('Failed to fetch'), 'offline'],
    ['no error given', SyncState.Error, undefined, 'offline'],
    ['500', SyncState.Error, httpError(500), 'server-error'],
    ['502 from a proxy', SyncState.Reconnecting, httpError(502), 'server-error'],
    ['429', SyncState.Reconnecting, httpError(429, 'M_LIMIT_EXCEEDED'), 'rate-limited'],
    ['limit errcode on another status', SyncState.Error, httpError(400, 'M_LIMIT_EXCEEDED'), 'rate-limited'],
    ['other 4xx', SyncState.Error, httpError(418), 'server-error'],
    ['hostile error value', SyncState.Error, 'boom', 'offline'],
  ])('%s', (_name, state, error, expected) => {
    expect(connectionStatus(state, error)).toBe(expected);
  });
});

describe('canQueueMessages', () => {
  it.each([
    ['syncing', true, SyncState.Syncing, true, true],
    ['prepared from the stored state', true, SyncState.Prepared, true, true],
    ['reconnecting after a first sync', true, SyncState.Reconnecting, true, true],
    ['error after a first sync', true, SyncState.Error, true, true],
    ['catching up', true, SyncState.Catchup, true, true],
    ['first sync never finished', true, SyncState.Error, false, false],
    ['not started', true, null, false, false],
    ['stopped client', false, SyncState.Syncing, true, false],
    ['stopped sync', true, SyncState.Stopped, true, false],
  ])('%s', (_name, running, state, hasSyncPosition, expected) => {
    expect(canQueueMessages({ running, state, hasSyncPosition })).toBe(expected);
  });
});
