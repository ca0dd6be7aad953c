// @vitest-environment jsdom
import { act, render } from '@testing-library/react';
import { NotificationCountType } from 'matrix-js-sdk';
import { describe, expect, it } from 'vitest';
import { makeClient, makeRoom } from '../../../system/matrix/testing/fixtures';
import { UnreadStore } from './unreadStore';
import { useRoomBadge } from './useRoomBadge';

describe('useRoomBadge', () => {
  it('shows the server count, then the entry, and repaints only when they change', async () => {
    const room = await makeRoom(makeClient(), { id: '!r:hs', myMembership: 'join' });
    room.setUnreadNotificationCount(NotificationCountType.Total, 2);
    const store = new UnreadStore();
    let renders = 0;
    function Badge({ selected }: { selected: boolean }) {
      renders += 1;
      const { total, highlight } = useRoomBadge(room, selected, store);
      return <span data-testid="badge">{`${total}/${highlight}`}</span>;
    }
    const view = render(<Badge selected={false} />);
    expect(view.getByTestId('badge').textContent).toBe('2/0');

    act(() => room.setUnreadNotificationCount(NotificationCountType.Total, 3));
    expect(view.getByTestId('badge').textContent).toBe('3/0');
    const before = renders;
    act(() => room.setUnreadNotificationCount(NotificationCountType.Total, 3));
    act(() => store.put({ roomId: '!other:hs', highlight: 0, total: 9 }));
    expect(renders).toBe(before);

    act(() => store.put({ roomId: '!r:hs', highlight: 1, total: 5 }));
    expect(view.getByTestId('badge').textContent).toBe('5/1');
    view.rerender(<Badge selected />);
    expect(view.getByTestId('badge').textContent).toBe('0/0');
  });
});
