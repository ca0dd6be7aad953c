/** @vitest-environment jsdom */
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { DMRoomMap } from '../../system/matrix';
import { ME, makeClient, makeRoom } from '../../system/matrix/testing/fixtures';
import { InlinePanelHost } from './InlinePanelHost';

afterEach(() => {
  cleanup();
  DMRoomMap.stopShared();
});

describe('inline panel host', () => {
  it.each([
    { name: 'a room-bound panel without its room', type: 'room-info', props: { roomId: '!gone:hs' }, title: 'Group Info', body: 'Room not found' },
    { name: 'a panel built later', type: 'invite-user', props: { roomId: '!r:hs' }, title: 'Invite User', body: 'Panel "invite-user" is not implemented yet.' },
    { name: 'an unknown panel type', type: 'mystery', props: {}, title: 'Panel', body: 'Panel "mystery" is not implemented yet.' },
    { name: 'a provider panel without its registration', type: 'veyrasys-provider', props: { appId: 'a', panelId: 'p' }, title: 'Provider Panel', body: 'Panel "veyrasys-provider" is not implemented yet.' },
  ])('$name: "$title" with "$body"', ({ type, props, title, body }) => {
    render(<InlinePanelHost client={makeClient()} type={type} props={props} stackDepth={0} onClose={() => {}} onBack={() => {}} />);
    expect(screen.getByRole('heading', { name: title })).toBeTruthy();
    expect(screen.getByText(body)).toBeTruthy();
  });

  it('titles a room panel of a direct chat "Chat Info"', async () => {
    const client = makeClient();
    await makeRoom(client, { id: '!dm:hs', myMembership: 'join', members: [{ userId: ME }, { userId: '@bob:hs' }] });
    render(<InlinePanelHost client={client} type="room-info" props={{ roomId: '!dm:hs' }} stackDepth={0} onClose={() => {}} onBack={() => {}} />);
    expect(screen.getByRole('heading', { name: 'Chat Info' })).toBeTruthy();
  });

  it('closes from the top of the stack and goes back from a pushed panel', () => {
    const onClose = vi.fn();
    const onBack = vi.fn();
    const view = render(<InlinePanelHost client={makeClient()} type="room-settings" props={{}} stackDepth={0} onClose={onClose} onBack={onBack} />);
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    view.rerender(<InlinePanelHost client={makeClient()} type="room-settings" props={{}} stackDepth={1} onClose={onClose} onBack={onBack} />);
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(onBack).toHaveBeenCalledTimes(1);
  });
});
