/** @vitest-environment jsdom */
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { DMRoomMap } from '../../system/matrix';
import { makeClient } from '../../system/matrix/testing/fixtures';
import { NewMessagePanel } from './NewMessagePanel';

afterEach(() => {
  cleanup();
  DMRoomMap.stopShared();
  vi.restoreAllMocks();
});

function setup() {
  const client = makeClient({ userId: '@me:example.org' });
  DMRoomMap.makeShared(client);
  const onCreated = vi.fn();
  const onClose = vi.fn();
  render(<NewMessagePanel client={client} onCreated={onCreated} onClose={onClose} />);
  const field = screen.getByLabelText('User ID');
  const start = screen.getByRole('button', { name: 'Start Chat' });
  return { client, onCreated, onClose, field, start };
}

describe('"New Message" panel', () => {
  it('names the own server in its hint and keeps "Start Chat" off while the field is blank', () => {
    const { field, start } = setup();
    expect(screen.getByText('Enter username for Example.Org users or full Matrix ID')).toBeTruthy();
    expect((start as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(field, { target: { value: '   ' } });
    expect((start as HTMLButtonElement).disabled).toBe(true);
  });

  it('completes a bare username, creates the encrypted chat, hands over the room and closes', async () => {
    const { client, onCreated, onClose, field, start } = setup();
    const create = vi.spyOn(client, 'createRoom').mockResolvedValue({ room_id: '!new:example.org' });
    vi.spyOn(client, 'setAccountData').mockResolvedValue({});
    fireEvent.change(field, { target: { value: ' bob ' } });
    fireEvent.click(start);
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(create.mock.calls[0][0]).toMatchObject({ is_direct: true, invite: ['@bob:example.org'] });
    expect(onCreated).toHaveBeenCalledWith('!new:example.org');
  });

  it('shows "Invalid user ID" next to the field and asks nobody', () => {
    const { client, field, start } = setup();
    const create = vi.spyOn(client, 'createRoom');
    fireEvent.change(field, { target: { value: 'bob smith' } });
    fireEvent.click(start);
    expect(screen.getByRole('alert').textContent).toBe('Invalid user ID');
    expect(create).not.toHaveBeenCalled();
  });

  it('stays open with the failure and lets the user try again', async () => {
    const { client, onClose, field, start } = setup();
    vi.spyOn(client, 'createRoom').mockRejectedValue(new Error('User not found'));
    fireEvent.change(field, { target: { value: '@ghost:example.org' } });
    fireEvent.click(start);
    await screen.findByText('Failed to create direct message: User not found');
    expect(onClose).not.toHaveBeenCalled();
    expect((screen.getByRole('button', { name: 'Start Chat' }) as HTMLButtonElement).disabled).toBe(false);
  });
});
