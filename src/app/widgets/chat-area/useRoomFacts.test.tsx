/** @vitest-environment jsdom */
import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { DMRoomMap } from '../../system/matrix';
import { ME, makeClient, makeRoom, setAccountData } from '../../system/matrix/testing/fixtures';
import { useRoomFacts } from './useRoomFacts';

afterEach(() => {
  cleanup();
  DMRoomMap.stopShared();
});

const BOB = '@bob:hs';

describe('room facts of the chat area', () => {
  it('counts a room as listed for the send rules only once m.direct lists it, whoever sent a direct invite', async () => {
    const client = makeClient();
    // Joined after a direct invite from Bob, who has left since; m.direct does not list the room.
    const room = await makeRoom(client, {
      id: '!r:hs',
      myMembership: 'join',
      members: [
        { userId: ME, prevContent: { membership: 'invite', is_direct: true }, prevSender: BOB },
        { userId: BOB, membership: 'leave' },
      ],
    });
    DMRoomMap.makeShared(client);
    expect(room.getDMInviter()).toBe(BOB);

    const { result } = renderHook(() => useRoomFacts(client, room));
    expect(result.current.isListedDirect).toBe(false);

    act(() => void setAccountData(client, 'm.direct', { [BOB]: ['!r:hs'] }));
    expect(result.current.isListedDirect).toBe(true);
  });
});
