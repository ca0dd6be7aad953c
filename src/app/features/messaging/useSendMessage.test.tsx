/** @vitest-environment jsdom */
import { cleanup, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ME, makeClient, makeRoom } from '../../system/matrix/testing/fixtures';
import { useSendBlockReason } from './useSendMessage';

afterEach(cleanup);

describe('send block reason', () => {
  it('is the shown room\'s from the first draw after a switch', async () => {
    const client = makeClient();
    client.clientRunning = true;
    vi.spyOn(client, 'isInitialSyncComplete').mockReturnValue(true);
    const invited = await makeRoom(client, { id: '!invited:hs', myMembership: 'invite', members: [{ userId: ME, membership: 'invite' }] });
    const joined = await makeRoom(client, { id: '!joined:hs', myMembership: 'join', members: [{ userId: ME }] });

    const drawn: Array<string | null> = [];
    const { rerender } = renderHook(({ room }) => drawn.push(useSendBlockReason(client, room, false)), { initialProps: { room: invited } });
    expect(drawn).toEqual(['not-joined']);

    rerender({ room: joined });
    expect(drawn.slice(1)).toEqual([null]);
  });
});
