/** @vitest-environment jsdom */
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { EventStatus, type MatrixEvent, type Room } from 'matrix-js-sdk';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { makeEvent } from '../../entities/message/testing/events';
import { ME, makeClient, makeRoom } from '../../system/matrix/testing/fixtures';
import { MessageBubble, type BubbleActions, type MessageBubbleProps } from './MessageBubble';

afterEach(cleanup);

const BOB = '@bob:hs';

async function setup() {
  const client = makeClient();
  const room = await makeRoom(client, { id: '!r:hs', myMembership: 'join', members: [{ userId: ME, displayname: 'Me' }, { userId: BOB, displayname: 'Bob' }] });
  const actions: BubbleActions = {
    openContextMenu: vi.fn(),
    reply: vi.fn(),
    toggleReaction: vi.fn(),
    openReactionViewer: vi.fn(),
    openMemberCard: vi.fn(),
    vote: vi.fn(),
    jumpToEvent: vi.fn(),
  };
  const draw = (event: MatrixEvent, props: Partial<MessageBubbleProps> = {}) =>
    render(
      <MessageBubble
        client={client}
        room={room as Room}
        event={event}
        myUserId={ME}
        isOwn={event.getSender() === ME}
        showTail
        reactions={[]}
        isLastOwnMessage={false}
        readReceipt={null}
        actions={actions}
        signature={String(Math.random())}
        {...props}
      />,
    );
  return { client, room, actions, draw };
}

const text = (body: string, o: Parameters<typeof makeEvent>[2] = {}) => makeEvent('m.room.message', { msgtype: 'm.text', body }, { sender: BOB, ...o });

describe('message bubble', () => {
  it('shows an accepted edit with "edited", and the reply quote of the original', async () => {
    const { room, draw, actions } = await setup();
    const target = text('the question', { id: '$q' });
    await room.addLiveEvents([target], { addToState: false });
    const reply = makeEvent(
      'm.room.message',
      { msgtype: 'm.text', body: '> <@bob:hs> the question\n\nfirst answer', 'm.relates_to': { 'm.in_reply_to': { event_id: '$q' } } },
      { sender: BOB },
    );
    draw(reply, { editedContent: { msgtype: 'm.text', body: 'better answer' } });
    const bubble = screen.getByTestId('message-bubble');
    expect(bubble.textContent).toContain('better answer');
    expect(bubble.textContent).not.toContain('first answer');
    expect(screen.getByText('edited')).toBeTruthy();
    const quote = within(bubble).getByRole('button', { name: /the question/ });
    expect(quote.textContent).toContain('bob');
    fireEvent.click(quote);
    expect(actions.jumpToEvent).toHaveBeenCalledWith('$q');
  });

  it.each([
    ['a reply whose target is not loaded', { msgtype: 'm.text', body: '> <@x:hs> gone\n\nstill here', 'm.relates_to': { 'm.in_reply_to': { event_id: '$gone' } } }, '…still here'],
    ['a failed decryption', { msgtype: 'm.bad.encrypted', body: '** Unable to decrypt: The sender has not sent us the keys **' }, 'Unable to decrypt message'],
    ['plain text keeps its markup as text', { msgtype: 'm.text', body: '<b>not bold</b>' }, '<b>not bold</b>'],
  ])('%s', async (_name, content, shown) => {
    const { draw } = await setup();
    draw(makeEvent('m.room.message', content, { sender: BOB }));
    expect(screen.getByTestId('message-bubble').textContent).toBe(shown);
  });

  it('draws a lone emotion large and without background', async () => {
    const { draw } = await setup();
    draw(text('👍🏽'));
    const bubble = screen.getByTestId('message-bubble');
    expect(bubble.className).toContain('vy-bubble--bare');
    expect(within(bubble).getByRole('img', { name: 'agree' }).style.width).toBe('32px');
  });

  it.each([
    ['sending', { status: EventStatus.SENDING, id: '~local' }, true, null, 'sending'],
    ['sent, the last own message', {}, true, null, 'sent'],
    ['sent, an older own message', {}, false, null, null],
    ['failed, wherever it is', { status: EventStatus.NOT_SENT, id: '~local' }, false, null, 'failed'],
    ['read', {}, false, { member: null, userId: '@bob:hs', avatarUrl: null }, 'read'],
  ])('delivery mark: %s', async (_name, o, isLastOwnMessage, readReceipt, state) => {
    const { draw } = await setup();
    draw(makeEvent('m.room.message', { msgtype: 'm.text', body: 'mine' }, { sender: ME, ...o }), { isLastOwnMessage, readReceipt });
    const mark = screen.queryByTestId('delivery-mark');
    expect(mark?.getAttribute('data-state') ?? null).toBe(state);
    if (state === 'read') expect(mark?.getAttribute('title')).toBe('Read by bob');
  });

  it('toggles a reaction on click and opens the viewer on a double click without toggling twice', async () => {
    const { draw, actions } = await setup();
    const ev = text('react to me', { id: '$m' });
    draw(ev, { reactions: [{ emoji: '❤️', count: 2, hasReacted: true }, { emoji: '🦄', count: 1, hasReacted: false }] });
    const row = screen.getByRole('group', { name: 'Reactions' });
    const heart = within(row).getByRole('button', { name: /Support/ });
    expect(heart.getAttribute('aria-pressed')).toBe('true');
    expect(within(row).getByRole('button', { name: /🦄/ }).textContent).toBe('🦄1');
    fireEvent.click(heart, { detail: 1 });
    fireEvent.click(heart, { detail: 2 });
    fireEvent.doubleClick(heart);
    expect(actions.toggleReaction).toHaveBeenCalledTimes(1);
    expect(actions.toggleReaction).toHaveBeenCalledWith('$m', '❤️');
    expect(actions.openReactionViewer).toHaveBeenCalledWith('$m', '❤️');
  });

  it('draws a poll with its results and sends a vote', async () => {
    const { draw, actions } = await setup();
    const poll = makeEvent(
      'org.matrix.msc3381.poll.start',
      {
        'org.matrix.msc3381.poll.start': {
          question: { 'org.matrix.msc1767.text': 'Lunch?' },
          answers: [
            { id: 'p', 'org.matrix.msc1767.text': 'Pizza' },
            { id: 's', 'org.matrix.msc1767.text': 'Sushi' },
          ],
        },
      },
      { sender: BOB, id: '$poll' },
    );
    draw(poll, { pollVotes: new Map([['p', new Set(['@a:hs', '@b:hs'])], ['s', new Set(['@c:hs'])]]) });
    expect(screen.getByRole('button', { name: /Pizza/ }).textContent).toContain('2 (67%)');
    expect(screen.getByRole('button', { name: /Sushi/ }).textContent).toContain('1 (33%)');
    expect(screen.getByText('3 votes')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: /Sushi/ }));
    expect(actions.vote).toHaveBeenCalledWith('$poll', 's');
  });

  it('asks for the context menu at the pointer and for the member card from the name', async () => {
    const { draw, actions } = await setup();
    const ev = text('menu please');
    draw(ev);
    fireEvent.contextMenu(screen.getByTestId('message-bubble'), { clientX: 40, clientY: 60 });
    expect(actions.openContextMenu).toHaveBeenCalledWith(ev, { x: 40, y: 60 });
    fireEvent.click(screen.getByRole('button', { name: 'Bob' }));
    expect(actions.openMemberCard).toHaveBeenCalledWith(BOB);
  });
});
