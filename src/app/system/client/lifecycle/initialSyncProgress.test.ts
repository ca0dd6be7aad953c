import { describe, expect, it } from 'vitest';
import { initialSyncProgress, isInitialSyncUrl, observeInitialSync } from './initialSyncProgress';
import { formatReceived, progressLine } from '../../../pages/client/InitialSyncProgressLine';

describe('initial sync progress', () => {
  it.each([
    ['https://hs/_matrix/client/v3/sync?filter=%7B%7D&timeout=0', true],
    ['https://hs/_matrix/client/v3/sync?since=s1&timeout=30000', false],
    ['https://hs/_matrix/client/unstable/org.matrix.simplified_msc3575/sync', false],
    ['https://hs/_matrix/client/v3/rooms/!a/messages', false],
    ['not a url', false],
  ])('%s is a first sync: %s', (url, expected) => {
    expect(isInitialSyncUrl(url)).toBe(expected);
  });

  it('counts the answer as it is read, then says it is being taken in; the body arrives whole', async () => {
    const body = 'x'.repeat(200_000);
    const response = observeInitialSync(new Response(body, { headers: { 'content-length': String(body.length) } }));
    expect(initialSyncProgress.getState()).toMatchObject({ phase: 'downloading', total: 200_000 });
    expect(await response.text()).toBe(body);
    expect(initialSyncProgress.getState()).toEqual({ phase: 'processing', received: 200_000, total: 200_000 });

    const failed = new Response('{}', { status: 500 });
    expect(observeInitialSync(failed)).toBe(failed);
  });

  it.each([
    ['nothing yet', { phase: 'idle', received: 0, total: null }, null],
    ['a small account', { phase: 'downloading', received: 100_000, total: null }, null],
    ['receiving, size unknown', { phase: 'downloading', received: 3 * 1024 * 1024, total: null }, { key: 'common.initial_sync_receiving', values: { received: '3.0 MB' } }],
    ['receiving, size known', { phase: 'downloading', received: 600 * 1024, total: 20 * 1024 * 1024 }, { key: 'common.initial_sync_receiving_of', values: { received: '600 KB', total: '20.0 MB' } }],
    ['taking it in', { phase: 'processing', received: 25 * 1024 * 1024, total: null }, { key: 'common.initial_sync_processing', values: { received: '25.0 MB' } }],
  ] as const)('progress line: %s', (_name, state, expected) => {
    expect(progressLine(state)).toEqual(expected);
  });

  it('formats sizes', () => {
    expect([formatReceived(100), formatReceived(1536), formatReceived(5 * 1024 * 1024 + 1)]).toEqual(['1 KB', '2 KB', '5.0 MB']);
  });
});
