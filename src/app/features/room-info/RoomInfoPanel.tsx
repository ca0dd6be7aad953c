import { useEffect, useMemo, useState } from 'react';
import { EventType, KnownMembership, RoomEvent, RoomStateEvent, type MatrixClient, type Room, type RoomMember } from 'matrix-js-sdk';
import { Check, Copy, ExternalLink, File, Lock, LockOpen, Settings, ShieldCheck, UserPlus } from 'lucide-react';
import { avatarUrlFromMxc, directChatPartner, useRoomSignal } from '../../entities/room';
import { useTranslation } from '../../shared/i18n';
import { Avatar, ErrorBoundary, Icon, IconButton, cx } from '../../shared/ui';
import { getLocalpart, looksLikeUserId } from '../../shared/utils/userId';
import { isEffectiveDMRoom, useAuthenticatedMedia } from '../../system/matrix';
import { navigationStore } from '../../system/state/navigation';
import { readAutoDeletePermissions } from '../auto-delete';
import { DeleteAllSection } from '../delete-all';
import { COPIED_TICK_MS, CopyValue, memberLevel, roleForLevel, roomPowerFacts } from '../room-settings';
import { fileSizeKb, sharedContent, type SharedMedia } from './rules';
import './RoomInfo.css';

const INFO_EVENTS = [RoomStateEvent.Events, RoomStateEvent.Members, RoomEvent.Timeline, RoomEvent.Name] as const;

type Tab = 'members' | 'media' | 'files' | 'links';

function shortName(name: string): string {
  return looksLikeUserId(name) ? getLocalpart(name) : name;
}

function QuickAction({ icon, title, hint, onClick }: { icon: typeof Settings; title: string; hint?: string; onClick: () => void }) {
  return (
    <button type="button" className="vy-room-info__action" onClick={onClick}>
      <span className="vy-room-info__action-icon">
        <Icon icon={icon} size={18} />
      </span>
      <span className="vy-room-info__action-text">
        <span className="vy-room-info__action-title">{title}</span>
        {hint && <span className="vy-room-info__action-hint">{hint}</span>}
      </span>
    </button>
  );
}

function MemberItem({ client, room, member, level, own }: { client: MatrixClient; room: Room; member: RoomMember; level: number; own: boolean }) {
  const { t } = useTranslation();
  const src = useAuthenticatedMedia(client, avatarUrlFromMxc(client, member.getMxcAvatarUrl(), 40));
  const name = shortName(member.name || member.userId);
  const role = roleForLevel(level);
  const invited = member.membership === KnownMembership.Invite;
  const body = (
    <>
      <Avatar name={name} src={src} size={40} decorative />
      <span className="vy-member-row__text">
        <span className="vy-member-row__name">
          {name}
          {own && <span className="vy-room-info__you"> ({t('room_info.you')})</span>}
        </span>
      </span>
      {invited ? (
        <span className="vy-member-badge">{t('room_settings.invited')}</span>
      ) : (
        role !== 'member' && <span className={cx('vy-member-badge', `vy-member-badge--${role}`)}>{t(`room_settings.role_${role}`)}</span>
      )}
    </>
  );
  return (
    <li className="vy-room-info__member">
      {own ? (
        <div className="vy-member-row">{body}</div>
      ) : (
        <button type="button" className="vy-member-row vy-member-row--button" onClick={() => navigationStore.getState().pushPanel('user-profile', { userId: member.userId, roomId: room.roomId })}>
          {body}
        </button>
      )}
      <CopyValue value={member.userId} label={t('room_settings.copy_user_id')} />
    </li>
  );
}

function MediaTile({ client, item }: { client: MatrixClient; item: SharedMedia }) {
  const src = useAuthenticatedMedia(client, avatarUrlFromMxc(client, item.url, 120));
  return <li className="vy-room-info__tile">{src ? <img src={src} alt={item.body} width={120} height={120} /> : <span className="vy-room-info__tile-empty" aria-label={item.body} />}</li>;
}

function LinkItem({ url }: { url: string }) {
  const { t } = useTranslation();
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_TICK_MS);
    return () => clearTimeout(timer);
  }, [copied]);
  return (
    <li className="vy-room-info__link">
      <span className="vy-room-info__link-url">{url}</span>
      <IconButton
        icon={copied ? Check : Copy}
        size="sm"
        label={t('room_info.copy_link')}
        onClick={() => navigator.clipboard?.writeText(url).then(() => setCopied(true), (error: unknown) => console.warn('[RoomInfo] Copy failed:', error))}
      />
      <a className="vy-room-info__open" href={url} target="_blank" rel="noopener noreferrer" aria-label={t('room_info.open_link')} title={t('room_info.open_link')}>
        <Icon icon={ExternalLink} size={16} />
      </a>
    </li>
  );
}

export interface RoomInfoPanelProps {
  client: MatrixClient;
  room: Room;
}

/** "Chat Info" / "Group Info": who or what the room is, its quick actions and four lists. */
export function RoomInfoPanel({ client, room }: RoomInfoPanelProps) {
  const { t } = useTranslation();
  useRoomSignal(room, INFO_EVENTS);
  const [tab, setTab] = useState<Tab>('members');
  const userId = client.getSafeUserId();
  const isDirect = isEffectiveDMRoom(room);
  const facts = roomPowerFacts(room);
  const partner = isDirect ? directChatPartner(room) : undefined;
  const avatarMxc = isDirect ? partner?.getMxcAvatarUrl() : room.getMxcAvatarUrl();
  const src = useAuthenticatedMedia(client, avatarUrlFromMxc(client, avatarMxc, 72));
  const encrypted = !!room.currentState.getStateEvents(EventType.RoomEncryption, '');
  const name = isDirect ? shortName(partner?.name || partner?.userId || room.name) : room.name || t('chats.unnamed');
  const topic = room.currentState.getStateEvents(EventType.RoomTopic, '')?.getContent().topic;
  const canInvite = !isDirect && room.canInvite(userId);
  const { canRun } = readAutoDeletePermissions(room, userId, facts);
  const nav = navigationStore.getState();
  // What was shared is read once, when the panel opens.
  const shared = useMemo(() => sharedContent(room.getLiveTimeline().getEvents()), [room]);
  const members = room.getMembers();
  const invited = members.filter((m) => m.membership === KnownMembership.Invite);
  const joined = members.filter((m) => m.membership === KnownMembership.Join);
  const tabs: { id: Tab; label: string }[] = [
    { id: 'members', label: t('room_info.tab_members') },
    { id: 'media', label: t('room_info.tab_media') },
    { id: 'files', label: t('room_info.tab_files') },
    { id: 'links', label: t('room_info.tab_links') },
  ];

  return (
    <div className="vy-room-info" data-testid="room-info">
      <header className="vy-room-info__header">
        <Avatar name={name} src={src} size={72} decorative />
        <span className="vy-room-info__lock">
          <Icon icon={encrypted ? Lock : LockOpen} size={14} /> {encrypted ? t('room_info.encrypted') : t('room_info.not_encrypted')}
        </span>
        <h3 className="vy-room-info__name">{name}</h3>
        <span className="vy-room-info__count">{t('room_settings.members_count', { count: room.getJoinedMemberCount() })}</span>
        {typeof topic === 'string' && topic !== '' && <p className="vy-room-info__topic">{topic}</p>}
      </header>
      <div className="vy-room-info__actions">
        <QuickAction
          icon={Settings}
          title={isDirect ? t('settings.chat_title') : t('settings.group_title')}
          hint={t('room_info.settings_hint')}
          onClick={() => nav.pushPanel('room-settings', { roomId: room.roomId })}
        />
        <QuickAction icon={ShieldCheck} title={t('room_info.security')} hint={t('room_info.security_hint')} onClick={() => nav.pushPanel('room-settings', { roomId: room.roomId })} />
        {!isDirect && <QuickAction icon={UserPlus} title={t('room_info.invite_members')} onClick={() => nav.pushPanel('invite-user', { roomId: room.roomId })} />}
      </div>
      <ErrorBoundary area="room-info:delete-all" fallback={null}>
        <DeleteAllSection client={client} room={room} allowed={canRun} isDirect={isDirect} />
      </ErrorBoundary>
      <div role="tablist" className="vy-tabs" aria-label={t('room_info.tabs')}>
        {tabs.map((item) => (
          <button
            key={item.id}
            type="button"
            role="tab"
            aria-selected={tab === item.id}
            className={cx('vy-tabs__tab', tab === item.id && 'vy-tabs__tab--selected')}
            onClick={() => setTab(item.id)}
          >
            {item.label}
          </button>
        ))}
      </div>
      <div role="tabpanel" aria-label={tabs.find((x) => x.id === tab)?.label} className="vy-room-info__tab">
        {tab === 'members' && (
          <ul className="vy-member-list">
            {canInvite && (
              <li>
                <button type="button" className="vy-member-row vy-member-row--button" onClick={() => nav.pushPanel('invite-user', { roomId: room.roomId })}>
                  <span className="vy-room-info__add">
                    <Icon icon={UserPlus} size={18} />
                  </span>
                  <span className="vy-member-row__name">{t('room_info.add_members')}</span>
                </button>
              </li>
            )}
            {[...invited, ...joined].map((member) => (
              <MemberItem key={member.userId} client={client} room={room} member={member} level={memberLevel(facts, member.userId)} own={member.userId === userId} />
            ))}
          </ul>
        )}
        {tab === 'media' &&
          (shared.media.length === 0 ? (
            <p className="vy-room-info__empty">{t('room_info.no_media')}</p>
          ) : (
            <ul className="vy-room-info__grid">
              {shared.media.map((item) => (
                <MediaTile key={item.eventId} client={client} item={item} />
              ))}
            </ul>
          ))}
        {tab === 'files' &&
          (shared.files.length === 0 ? (
            <p className="vy-room-info__empty">{t('room_info.no_files')}</p>
          ) : (
            <ul className="vy-room-info__files">
              {shared.files.map((file) => (
                <li key={file.eventId} className="vy-room-info__file">
                  <Icon icon={File} size={18} />
                  <span className="vy-room-info__file-name">{file.name ?? t('chats.preview_file')}</span>
                  {file.size !== undefined && <span className="vy-room-info__file-size">{fileSizeKb(file.size)}</span>}
                </li>
              ))}
            </ul>
          ))}
        {tab === 'links' &&
          (shared.links.length === 0 ? (
            <p className="vy-room-info__empty">{t('room_info.no_links')}</p>
          ) : (
            <ul className="vy-room-info__links">
              {shared.links.map((link) => (
                <LinkItem key={link.key} url={link.url} />
              ))}
            </ul>
          ))}
      </div>
    </div>
  );
}
