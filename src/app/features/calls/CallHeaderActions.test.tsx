/** @vitest-environment jsdom */
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { Phone, Video } from 'lucide-react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { MatrixClient, Room } from 'matrix-js-sdk';
import { providerStore } from '../../system/veyrasys-core/providers';
import { CallHeaderActions } from './CallHeaderActions';

const room = { roomId: '!r:hs' } as Room;
const client = {} as MatrixClient;

afterEach(() => {
  cleanup();
  for (const id of ['late', 'broken', 'other']) providerStore.getState().unregisterChatHeaderActions(id);
});

describe('chat-header actions slot', () => {
  it('shows a provider that registers after the header is drawn, without a room change', () => {
    render(<CallHeaderActions client={client} room={room} />);
    expect(screen.queryAllByRole('button')).toHaveLength(0);
    const onClick = vi.fn();
    act(() => providerStore.getState().registerChatHeaderActions('late', () => [{ id: 'late:voice', label: 'Start voice call', icon: Phone, onClick, priority: 1 }]));
    const button = screen.getByRole('button', { name: 'Start voice call' });
    expect(button.getAttribute('data-testid')).toBe('chat-header-action-voice');
    fireEvent.click(button);
    expect(onClick).toHaveBeenCalledWith('!r:hs');
  });

  it('a throwing provider, a throwing availability check and a throwing click cost only their own buttons', () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    act(() => {
      providerStore.getState().registerChatHeaderActions('broken', () => {
        throw new Error('provider bug');
      });
      providerStore.getState().registerChatHeaderActions('other', () => [
        { id: 'other:video', label: 'Video', icon: Video, priority: 5, onClick: () => { throw new Error('click bug'); } },
        { id: 'other:hidden', label: 'Hidden', icon: Video, isAvailable: () => { throw new Error('check bug'); }, onClick: () => undefined },
        { id: 'other:off', label: 'Off', icon: Video, isAvailable: () => false, onClick: () => undefined },
      ]);
    });
    render(<CallHeaderActions client={client} room={room} />);
    expect(screen.getAllByRole('button').map((b) => b.getAttribute('aria-label'))).toEqual(['Video']);
    expect(() => fireEvent.click(screen.getByRole('button', { name: 'Video' }))).not.toThrow();
  });
});
