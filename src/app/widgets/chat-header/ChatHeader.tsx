// The chat's header: back (narrow screens), avatar, the name and the line
// below it (who is typing, else the partner's address or the member count)
// as one button that opens the chat's info, then the action buttons.
import { useEffect, useRef, type ReactNode } from 'react';
import { ArrowLeft, CalendarDays, Info, MessagesSquare, Search, Timer, X } from 'lucide-react';
import { RoomEvent, RoomStateEvent, type MatrixClient, type Room, type RoomEmittedEvents } from 'matrix-js-sdk';
import { getTypingText, resolveText } from '../../entities/message';
import { avatarUrlFromMxc, usePresence, useRoomSignal } from '../../entities/room';
import { useTranslation } from '../../shared/i18n';
import { Avatar, IconButton, Input, cx, presenceClass } from '../../shared/ui';
import { useAuthenticatedMedia } from '../../system/matrix';
import { getHeaderNames } from './headerRules';
import { TypingIndicator } from './TypingIndicator';

// The name, the line below it and the partner change with these.
const HEADER_EVENTS: readonly RoomEmittedEvents[] = [RoomEvent.Name, RoomEvent.MyMembership, RoomStateEvent.Members];

export interface ChatHeaderProps {
  client: MatrixClient;
  room: Room;
  isDirect: boolean;
  typingNames: readonly string[];
  /** Narrow layout: back button shown, secondary buttons hidden. */
  narrow: boolean;
  onBack: () => void;
  onOpenInfo: () => void;
  searchOpen: boolean;
  onToggleSearch: () => void;
  /** Present once threads can be shown. */
  onOpenThreads?: () => void;
  /** Present once jumping to a date can be asked for. */
  onJumpToDate?: () => void;
  onOpenAutoDelete: () => void;
  /** The call buttons of the provider apps. */
  actionsSlot?: ReactNode;
  /** App panel buttons at a place: before or after search, before or after info. */
  panelButtons?: (position: 'before_search' | 'after_search' | 'before_info' | 'after_info') => ReactNode;
}

function HeaderAvatar({ client, room, isDirect, name, partnerId, partnerMxc }: { client: MatrixClient; room: Room; isDirect: boolean; name: string; partnerId?: string; partnerMxc?: string | null }) {
  const mxc = isDirect ? partnerMxc : room.getMxcAvatarUrl();
  const src = useAuthenticatedMedia(client, avatarUrlFromMxc(client, mxc, 40));
  const presence = usePresence(client, isDirect ? partnerId : undefined);
  return (
    <span className={cx('vy-chat-header__avatar', isDirect && partnerId && presenceClass(presence))}>
      <Avatar name={name} src={src} size={40} decorative />
    </span>
  );
}

export function ChatHeader(props: ChatHeaderProps) {
  const { client, room, isDirect, typingNames, narrow } = props;
  const { t } = useTranslation();
  useRoomSignal(room, HEADER_EVENTS);
  const names = getHeaderNames(room, isDirect, client.getUserId());
  const title = resolveText(names.title, t);
  const typing = getTypingText(typingNames);

  return (
    <header className="vy-chat-header" data-testid="chat-header">
      {narrow && <IconButton icon={ArrowLeft} label={t('common.back')} onClick={props.onBack} />}
      <button type="button" className="vy-chat-header__identity" onClick={props.onOpenInfo}>
        <HeaderAvatar client={client} room={room} isDirect={isDirect} name={title} partnerId={names.partner?.userId} partnerMxc={names.partner?.getMxcAvatarUrl()} />
        <span className="vy-chat-header__names">
          <span className="vy-chat-header__title" data-testid="chat-title">
            {title}
          </span>
          <span className="vy-chat-header__subtitle" data-testid="chat-subtitle">
            {typing ? <TypingIndicator text={resolveText(typing, t)} /> : resolveText(names.subtitle, t)}
          </span>
        </span>
      </button>
      <div className="vy-chat-header__actions">
        {props.panelButtons?.('before_search')}
        <IconButton icon={Search} label={t('chat.search_messages')} aria-pressed={props.searchOpen} onClick={props.onToggleSearch} />
        {props.panelButtons?.('after_search')}
        {!narrow && props.onOpenThreads && <IconButton icon={MessagesSquare} label={t('chat.threads')} onClick={props.onOpenThreads} />}
        {!narrow && props.onJumpToDate && <IconButton icon={CalendarDays} label={t('chat.jump_to_date')} onClick={props.onJumpToDate} />}
        {!narrow && <IconButton icon={Timer} label={t('chat.auto_delete')} onClick={props.onOpenAutoDelete} />}
        {props.actionsSlot}
        {props.panelButtons?.('before_info')}
        <IconButton icon={Info} label={t('chat.chat_info')} onClick={props.onOpenInfo} />
        {props.panelButtons?.('after_info')}
      </div>
    </header>
  );
}

export interface ChatSearchBarProps {
  value: string;
  onChange: (value: string) => void;
  onClose: () => void;
}

/** The search field below the header; closing it also clears the text. */
export function ChatSearchBar({ value, onChange, onClose }: ChatSearchBarProps) {
  const { t } = useTranslation();
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => input.current?.focus(), []);
  return (
    <div className="vy-chat-search" role="search">
      <Input
        ref={input}
        value={value}
        placeholder={t('chat.search_placeholder')}
        aria-label={t('chat.search_placeholder')}
        leading={<Search size={16} aria-hidden />}
        onChange={(e) => onChange(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Escape' && value !== '') {
            e.stopPropagation();
            onChange('');
          }
        }}
      />
      <IconButton icon={X} label={t('chat.close_search')} onClick={onClose} />
    </div>
  );
}
