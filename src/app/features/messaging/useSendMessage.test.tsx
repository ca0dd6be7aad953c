/** @vitest-environment jsdom */
import { cleanup, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { SyncState } from 'matrix-js-sdk';
import { ME, makeClient, makeRoom } from '../../system/matrix/testing/fixtures';
import { useSendBlockReason } from './useSendMessage';

afterEach(cleanup);

describe('send block reason', () => {
  it('is the shown room\'s from the first draw after a switch', async () => {
    const client = makeClient();
    client.clientRunning = true;
    vi.spyOn(client, 'getSyncState').mockReturnValue(SyncState.Syncing);
    client.store.setSyncToken('s1');
    const invited = await makeRoom(client, { id: '!invited:hs', myMembership: 'invite', members: [{ userId: ME, membership: 'invite' }] });
    const joined = await makeRoom(client, { id: '!joined:hs', myMembership: 'join', members: [{ userId: ME }] });

    const drawn: Array<string | null> = [];
    const { rerender } = renderHook(({ room }) => drawn.push(useSendBlockReason(client, room, false)), { initialProps: { room: invited } });
    expect(drawn).toEqual(['not-joined']);

    rerender({ room: joined });
    expect(drawn.slice(1)).toEqual([null]);
  });

  it('lets a client whose sync lost the server queue messages, but not one that never synced', async () => {
    const client = makeClient();
    client.clientRunning = true;
    const syncState = vi.spyOn(client, 'getSyncState').mockReturnValue(SyncState.Reconnecting);
    const joined = await makeRoom(client, { id: '!joined:hs', myMembership: 'join', members: [{ userId: ME }] });

    const { result, rerender } = renderHook(() => useSendBlockReason(client, joined, false));
    expect(result.current).toBe('initial-sync');

    client.store.setSyncToken('s1');
    syncState.mockReturnValue(SyncState.Error);
    rerender();
    expect(result.current).toBeNull();
  });
});
