import { useCallback, useRef, useState, useSyncExternalStore } from 'react';
import { ClientEvent, EventType, RoomStateEvent, type MatrixClient, type MatrixEvent } from 'matrix-js-sdk';
import { Ban, MessageCircle, Shield, UserMinus, UserX } from 'lucide-react';
import { avatarUrlFromMxc, useRoomSignal } from '../../entities/room';
import { useTranslation } from '../../shared/i18n';
import { Avatar, Button, Dialog, Icon, TextField } from '../../shared/ui';
import { startDM, useAuthenticatedMedia } from '../../system/matrix';
import { toFriendlyErrorMessage } from '../../system/observability/friendlyError';
import { navigationStore } from '../../system/state/navigation';
import { mayActOnMember, memberLevel, roleForLevel, roomPowerFacts } from '../room-settings';
import { withIgnoredToggled } from './rules';
import './MemberProfile.css';

const STATE_EVENTS = [RoomStateEvent.Events, RoomStateEvent.Members] as const;

/** The user's ignored list, following its account data (the same array while it does not change). */
function useIgnoredUsers(client: MatrixClient): readonly string[] {
  const cache = useRef<{ key: string; list: readonly string[] }>({ key: '', list: [] });
  const subscribe = useCallback(
    (listener: () => void) => {
      const onData = (event: MatrixEvent) => {
        if (event.getType() === EventType.IgnoredUserList) listener();
      };
      client.on(ClientEvent.AccountData, onData);
      return () => void client.removeListener(ClientEvent.AccountData, onData);
    },
    [client],
  );
  return useSyncExternalStore(subscribe, () => {
    const list = client.getIgnoredUsers();
    const key = list.join('\n');
    if (key !== cache.current.key) cache.current = { key, list };
    return cache.current.list;
  });
}

export interface MemberProfilePanelProps {
  client: MatrixClient;
  userId: string;
  roomId?: string;
  /** Called after "Send Message" opened the chat. */
  onStartDM?: () => void;
}

type Removal = 'kick' | 'ban';

/** "User Profile": who a member is and their role in the room; a chat with them, blocking, and removal by power level. */
export function MemberProfilePanel({ client, userId, roomId, onStartDM }: MemberProfilePanelProps) {
  const { t } = useTranslation();
  const room = roomId ? client.getRoom(roomId) : null;
  useRoomSignal(room, STATE_EVENTS);
  const member = room?.getMember(userId);
  const ignored = useIgnoredUsers(client);
  const [opening, setOpening] = useState(false);
  const [blocking, setBlocking] = useState(false);
  const [removal, setRemoval] = useState<Removal | null>(null);
  const [reason, setReason] = useState('');
  const [removing, setRemoving] = useState(false);
  const [removeError, setRemoveError] = useState<string | null>(null);
  const src = useAuthenticatedMedia(client, avatarUrlFromMxc(client, member?.getMxcAvatarUrl(), 120));
  if (!room || !member) return <p className="vy-inline-panel__message">{t('user_profile.not_found')}</p>;

  const me = client.getSafeUserId();
  const isSelf = userId === me;
  const facts = roomPowerFacts(room);
  const role = roleForLevel(facts.content ? memberLevel(facts, userId) : 0);
  const isIgnored = ignored.includes(userId);
  const canKick = !isSelf && mayActOnMember(facts.levels, facts.creators, me, 'kick', userId) && member.membership !== 'leave' && member.membership !== 'ban';
  const canBan = !isSelf && mayActOnMember(facts.levels, facts.creators, me, 'ban', userId) && member.membership !== 'ban';

  const sendMessage = async () => {
    setOpening(true);
    try {
      const { roomId: dm } = await startDM(client, userId);
      onStartDM?.();
      navigationStore.getState().selectRoom(dm);
    } catch (error) {
      console.error('Failed to start DM:', error);
      setOpening(false);
    }
  };

  const toggleBlock = async () => {
    setBlocking(true);
    try {
      await client.setIgnoredUsers(withIgnoredToggled(client.getIgnoredUsers(), userId));
    } catch (error) {
      console.error('Failed to toggle ignore:', error);
    } finally {
      setBlocking(false);
    }
  };

  const remove = async () => {
    if (!removal) return;
    setRemoving(true);
    setRemoveError(null);
    try {
      const why = reason.trim() || undefined;
      if (removal === 'kick') await client.kick(room.roomId, userId, why);
      else await client.ban(room.roomId, userId, why);
      setRemoval(null);
      setReason('');
    } catch (error) {
      console.warn('[MemberProfile] Removal failed:', error);
      setRemoveError(toFriendlyErrorMessage(error, t('user_profile.remove_failed')));
    } finally {
      setRemoving(false);
    }
  };

  const name = member.rawDisplayName || member.name || userId;
  return (
    <div className="vy-member-profile" data-testid="member-profile">
      <header className="vy-member-profile__header">
        <Avatar name={name} src={src} size={120} decorative />
        <h3 className="vy-member-profile__name">{name}</h3>
        <span className="vy-member-profile__id">{userId}</span>
        <span className="vy-member-profile__role">
          <Icon icon={Shield} size={14} /> {t(`user_profile.role_${role}`)}
        </span>
      </header>
      {!isSelf && (
        <div className="vy-member-profile__actions">
          <Button before={<Icon icon={MessageCircle} size={16} />} onClick={() => void sendMessage()} disabled={opening}>
            {opening ? t('user_profile.opening') : t('user_profile.send_message')}
          </Button>
          <Button variant="secondary" before={<Icon icon={UserX} size={16} />} onClick={() => void toggleBlock()} disabled={blocking}>
            {isIgnored ? t('user_profile.unblock') : t('user_profile.block')}
          </Button>
          {canKick && (
            <Button variant="secondary" before={<Icon icon={UserMinus} size={16} />} onClick={() => setRemoval('kick')}>
              {t('user_profile.kick')}
            </Button>
          )}
          {canBan && (
            <Button variant="secondary" className="vy-member-profile__ban" before={<Icon icon={Ban} size={16} />} onClick={() => setRemoval('ban')}>
              {t('user_profile.ban')}
            </Button>
          )}
        </div>
      )}
      <Dialog
        open={removal !== null}
        onClose={() => !removing && setRemoval(null)}
        role="alertdialog"
        title={removal === 'ban' ? t('user_profile.ban_title', { name }) : t('user_profile.kick_title', { name })}
        actions={
          <>
            <Button variant="secondary" onClick={() => setRemoval(null)} disabled={removing}>
              {t('common.cancel')}
            </Button>
            <Button onClick={() => void remove()} loading={removing}>
              {removal === 'ban' ? t('user_profile.ban') : t('user_profile.kick')}
            </Button>
          </>
        }
      >
        <TextField label={t('user_profile.reason')} value={reason} onChange={(e) => setReason(e.target.value)} maxLength={500} error={removeError ?? undefined} />
      </Dialog>
    </div>
  );
}
