// The pins of a room above its timeline: a bar with the count and the latest
// pin, which opens the list of every pinned message. A row jumps to its
// message; "Unpin" is offered to those who may change the pins. A pinned
// message that is not loaded is fetched from the server.
import { memo, useEffect, useState } from 'react';
import { ChevronDown, ChevronUp, Pin, PinOff } from 'lucide-react';
import type { MatrixClient, MatrixEvent, Room } from 'matrix-js-sdk';
import { getBubbleContent, getPollView, getSenderDisplayName, resolveText, textRef, truncateText, type DisplayText } from '../../entities/message';
import { useTranslation } from '../../shared/i18n';
import { ErrorBoundary, Icon, IconButton, Spinner } from '../../shared/ui';
import { usePinMessage } from './usePinMessage';
import './PinnedMessages.css';

const SNIPPET_LENGTH = 100;

type Loaded = { status: 'loading' } | { status: 'ready'; event: MatrixEvent } | { status: 'missing' };

const fetched = new Map<string, Promise<MatrixEvent | null>>();

function fetchEvent(client: MatrixClient, roomId: string, eventId: string): Promise<MatrixEvent | null> {
  const key = `${roomId}\u0000${eventId}`;
  let pending = fetched.get(key);
  if (!pending) {
    pending = (async () => {
      try {
        const event = client.getEventMapper()(await client.fetchRoomEvent(roomId, eventId));
        await client.decryptEventIfNeeded(event);
        return event;
      } catch (error) {
        console.warn('[Pins] Could not load a pinned message:', error);
        fetched.delete(key);
        return null;
      }
    })();
    fetched.set(key, pending);
  }
  return pending;
}

function usePinnedEvent(client: MatrixClient, room: Room, eventId: string): Loaded {
  const local = room.findEventById(eventId);
  const [remote, setRemote] = useState<Loaded>({ status: 'loading' });
  useEffect(() => {
    if (local) return;
    let live = true;
    setRemote({ status: 'loading' });
    void fetchEvent(client, room.roomId, eventId).then((event) => {
      if (live) setRemote(event ? { status: 'ready', event } : { status: 'missing' });
    });
    return () => {
      live = false;
    };
  }, [client, room.roomId, eventId, local]);
  return local ? { status: 'ready', event: local } : remote;
}

/** The line a pin shows for its message. */
export function pinnedSnippet(event: MatrixEvent): DisplayText {
  if (event.isRedacted()) return textRef('message.pins_deleted_message');
  const bubble = getBubbleContent(event);
  if (bubble.isDecryptionFailure) return textRef('message.encrypted_message');
  if (bubble.isPoll) return getPollView(bubble.content, undefined, '').question;
  return bubble.body === '' ? textRef('message.message') : truncateText(bubble.body.replace(/\s+/g, ' '), SNIPPET_LENGTH);
}

interface PinRowProps {
  client: MatrixClient;
  room: Room;
  eventId: string;
  canUnpin: boolean;
  onJump: (eventId: string) => void;
  onUnpin: (eventId: string) => void;
}

const PinRow = memo(function PinRow({ client, room, eventId, canUnpin, onJump, onUnpin }: PinRowProps) {
  const { t } = useTranslation();
  const loaded = usePinnedEvent(client, room, eventId);
  let sender = '';
  let snippet = '';
  if (loaded.status === 'ready') {
    const senderId = loaded.event.getSender() ?? '';
    sender = resolveText(getSenderDisplayName(room.getMember(senderId)?.name, senderId), t);
    snippet = resolveText(pinnedSnippet(loaded.event), t);
  }
  return (
    <li className="vy-pins__row" data-testid="pinned-message">
      <button type="button" className="vy-pins__jump" onClick={() => onJump(eventId)} title={t('message.pins_jump')}>
        {loaded.status === 'loading' ? (
          <Spinner size="sm" label={t('common.loading')} />
        ) : loaded.status === 'missing' ? (
          <span className="vy-pins__snippet vy-pins__snippet--missing">{t('message.pins_not_loaded')}</span>
        ) : (
          <>
            <span className="vy-pins__sender">{sender}</span>
            <span className="vy-pins__snippet">{snippet}</span>
          </>
        )}
      </button>
      {canUnpin && <IconButton icon={PinOff} size="sm" label={t('message.pins_unpin')} onClick={() => onUnpin(eventId)} />}
    </li>
  );
});

export interface PinnedMessagesProps {
  client: MatrixClient;
  room: Room;
  onJump: (eventId: string) => void;
}

export function PinnedMessages({ client, room, onJump }: PinnedMessagesProps) {
  const { t } = useTranslation();
  const pins = usePinMessage(client, room);
  const [open, setOpen] = useState(false);
  useEffect(() => setOpen(false), [room.roomId]);
  if (pins.pinned.length === 0) return null;
  // The latest pin first.
  const ordered = [...pins.pinned].reverse();
  const jump = (eventId: string) => {
    setOpen(false);
    onJump(eventId);
  };
  return (
    <section className="vy-pins" aria-label={t('message.pins_title')} data-testid="pinned-messages">
      <div className="vy-pins__bar">
        <Icon icon={Pin} size={16} className="vy-pins__icon" />
        <button type="button" className="vy-pins__summary" onClick={() => setOpen((o) => !o)} aria-expanded={open}>
          <span className="vy-pins__title">{t('message.pins_count', { count: pins.pinned.length })}</span>
          <ErrorBoundary area="pinned-latest" fallback={null} resetKey={ordered[0]}>
            <LatestPin client={client} room={room} eventId={ordered[0]} />
          </ErrorBoundary>
        </button>
        <IconButton icon={open ? ChevronUp : ChevronDown} size="sm" label={open ? t('message.pins_hide') : t('message.pins_show')} aria-expanded={open} onClick={() => setOpen((o) => !o)} />
      </div>
      {open && (
        <ul className="vy-pins__list" aria-label={t('message.pins_title')}>
          {ordered.map((eventId) => (
            <ErrorBoundary key={eventId} area="pinned-row" reportKey={eventId} fallback={<li className="vy-pins__row">{t('message.could_not_be_shown')}</li>}>
              <PinRow client={client} room={room} eventId={eventId} canUnpin={pins.canPin} onJump={jump} onUnpin={(id) => void pins.togglePin(id)} />
            </ErrorBoundary>
          ))}
        </ul>
      )}
    </section>
  );
}

function LatestPin({ client, room, eventId }: { client: MatrixClient; room: Room; eventId: string }) {
  const { t } = useTranslation();
  const loaded = usePinnedEvent(client, room, eventId);
  if (loaded.status !== 'ready') return null;
  return <span className="vy-pins__latest">{resolveText(pinnedSnippet(loaded.event), t)}</span>;
}
