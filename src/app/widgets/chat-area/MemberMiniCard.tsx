// A small card for the member whose avatar or name was clicked in a bubble:
// the full profile, and in groups, starting a direct chat.
import { MessageCircle, UserRound, X } from 'lucide-react';
import type { MatrixClient, Room } from 'matrix-js-sdk';
import { getSenderDisplayName, resolveText } from '../../entities/message';
import { useTranslation } from '../../shared/i18n';
import { Button, IconButton } from '../../shared/ui';
import { MemberAvatar } from '../message-bubble';

export interface MemberMiniCardProps {
  client: MatrixClient;
  room: Room;
  userId: string;
  canStartChat: boolean;
  onClose: () => void;
  onOpenProfile: () => void;
  onStartChat: () => void;
}

export function MemberMiniCard({ client, room, userId, canStartChat, onClose, onOpenProfile, onStartChat }: MemberMiniCardProps) {
  const { t } = useTranslation();
  const member = room.getMember(userId);
  const name = resolveText(getSenderDisplayName(member?.name, userId), t);
  const isMe = userId === client.getUserId();
  return (
    <div className="vy-member-card" data-testid="member-card">
      <MemberAvatar client={client} member={member} name={name} size={44} decorative />
      <div className="vy-member-card__names">
        <span className="vy-member-card__name">{name}</span>
        <span className="vy-member-card__id">{userId}</span>
      </div>
      <div className="vy-member-card__actions">
        <Button size="sm" variant="secondary" before={<UserRound size={16} aria-hidden />} onClick={onOpenProfile}>
          {t('chat.view_profile')}
        </Button>
        {canStartChat && !isMe && (
          <Button size="sm" before={<MessageCircle size={16} aria-hidden />} onClick={onStartChat}>
            {t('chat.send_message')}
          </Button>
        )}
        <IconButton icon={X} size="sm" label={t('common.close')} onClick={onClose} />
      </div>
    </div>
  );
}
