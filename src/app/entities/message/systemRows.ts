// Texts of the one-line rows: room events, the program's own notices, calls,
// and the typing line. Each is a catalogue key with its values.
import type { MatrixEvent, Room } from 'matrix-js-sdk';
import { getLocalpart } from '../../shared/utils/userId';
import {
  AUTO_DELETE_NOTICE_KEY,
  DELETE_ALL_NOTICE_KEY,
  EVENT_AVATAR,
  EVENT_CREATE,
  EVENT_ENCRYPTION,
  EVENT_MEMBER,
  EVENT_MESSAGE,
  EVENT_NAME,
  EVENT_TOPIC,
  MSGTYPE_NOTICE,
  eventContent,
} from './eventView';
import { getShortName } from './names';
import type { CallSummary } from './timeline';
import { textRef, type DisplayText, type TextRef } from './text';

export type SystemRowIcon =
  | 'user-plus' | 'user-minus' | 'user-check' | 'user-x' | 'user-edit' | 'ban' | 'sparkles' | 'lock'
  | 'edit' | 'image' | 'trash' | 'timer';

export interface SystemRowText {
  text: TextRef;
  icon: SystemRowIcon;
}

/** Room facts the row texts depend on. */
export interface SystemRowContext {
  /** Whether the room counts as a direct chat ("chat" texts) or not ("group" texts). */
  isDirect: boolean;
  /** The room member's name, when the user is a member. */
  getMemberName(userId: string): string | undefined;
}

export function createSystemRowContext(room: Room, isDirect: boolean): SystemRowContext {
  return { isDirect, getMemberName: (userId) => room.getMember(userId)?.name };
}

const str = (v: unknown): string => (typeof v === 'string' ? v : '');

function userName(ctx: SystemRowContext, userId: string, displayname: string): DisplayText {
  const member = ctx.getMemberName(userId);
  if (member !== undefined) return getShortName(member);
  if (displayname !== '') return displayname;
  return getLocalpart(userId) || userId;
}

function membershipRow(event: MatrixEvent, ctx: SystemRowContext): SystemRowText | null {
  const content = eventContent(event);
  const prev = event.getPrevContent();
  const membership = str(content.membership);
  const prevMembership = str(prev.membership);
  const sender = event.getSender() ?? '';
  let targetId = event.getStateKey();
  if (!targetId && (membership === 'join' || membership === 'leave')) targetId = sender;
  if (!targetId) return null;

  const target = userName(ctx, targetId, str(content.displayname));
  const senderName = userName(ctx, sender, sender === targetId ? str(content.displayname) : '');
  const row = (key: string, icon: SystemRowIcon, values: Record<string, DisplayText>): SystemRowText => ({
    text: textRef(`timeline.${key}`, values),
    icon,
  });

  switch (membership) {
    case 'invite':
      return row('member_invited', 'user-plus', { sender: senderName, target });
    case 'join': {
      if (prevMembership === 'invite') return row('member_joined_after_invite', 'user-check', { name: target });
      if (prevMembership === 'join') {
        const oldName = str(prev.displayname);
        const newName = str(content.displayname);
        if (oldName !== newName) {
          const name = oldName !== '' ? oldName : target;
          return newName !== ''
            ? row('member_changed_name', 'user-edit', { name, newName })
            : row('member_removed_name', 'user-edit', { name });
        }
        if (str(prev.avatar_url) !== str(content.avatar_url)) return row('member_changed_avatar', 'user-edit', { name: target });
      }
      return row('member_joined', 'user-plus', { name: target });
    }
    case 'leave':
      if (sender === targetId) {
        return prevMembership === 'invite'
          ? row('member_rejected_invite', 'user-x', { name: target })
          : row('member_left', 'user-minus', { name: target });
      }
      if (prevMembership === 'ban') return row('member_unbanned', 'user-check', { sender: senderName, target });
      if (prevMembership === 'invite') return row('member_invite_cancelled', 'user-x', { sender: senderName, target });
      return row('member_kicked', 'user-minus', { sender: senderName, target });
    case 'ban':
      return row('member_banned', 'ban', { sender: senderName, target });
    default:
      return row('member_changed', 'user-edit', { name: target });
  }
}

/**
 * The text of a system-event row, or null when the event draws no row
 * (types without a text, a membership event without a target).
 */
export function getSystemEventText(event: MatrixEvent, ctx: SystemRowContext): SystemRowText | null {
  const type = event.getType();
  if (type === EVENT_MEMBER) return membershipRow(event, ctx);

  const content = eventContent(event);
  const senderId = event.getSender() ?? '';
  const name = userName(ctx, senderId, '');
  const kind = ctx.isDirect ? 'chat' : 'group';
  const row = (key: string, icon: SystemRowIcon, values: Record<string, DisplayText | number> = {}): SystemRowText => ({
    text: textRef(`timeline.${key}`, { name, ...values }),
    icon,
  });

  switch (type) {
    case EVENT_CREATE:
      return row(`created_${kind}`, 'sparkles');
    case EVENT_ENCRYPTION:
      return row('encryption_enabled', 'lock');
    case EVENT_NAME: {
      const newName = str(content.name);
      return newName !== '' ? row(`${kind}_name_changed`, 'edit', { newName }) : row(`${kind}_name_removed`, 'edit');
    }
    case EVENT_TOPIC:
      return row(str(content.topic) !== '' ? `${kind}_topic_changed` : `${kind}_topic_removed`, 'edit');
    case EVENT_AVATAR:
      return row(`${kind}_avatar_changed`, 'image');
    case EVENT_MESSAGE: {
      if (content.msgtype !== MSGTYPE_NOTICE) return null;
      const deleteAll = content[DELETE_ALL_NOTICE_KEY] as { deleted_count?: unknown } | undefined;
      if (deleteAll !== undefined) {
        const count = typeof deleteAll?.deleted_count === 'number' ? deleteAll.deleted_count : 0;
        return row('messages_deleted', 'trash', { count });
      }
      const autoDelete = content[AUTO_DELETE_NOTICE_KEY] as { action?: unknown } | undefined;
      if (autoDelete !== undefined) return row(autoDelete?.action === 'enabled' ? 'auto_delete_enabled' : 'auto_delete_disabled', 'timer');
      return null;
    }
    default:
      return null;
  }
}

/** A call's length as "m:ss", or "h:mm:ss" from one hour on; never below zero. */
export function formatCallDuration(ms: number): string {
  const total = Math.max(0, Math.round(ms / 1000));
  const h = Math.floor(total / 3600);
  const m = Math.floor((total % 3600) / 60);
  const s = String(total % 60).padStart(2, '0');
  return h > 0 ? `${h}:${String(m).padStart(2, '0')}:${s}` : `${m}:${s}`;
}

export type CallDirection = 'outgoing' | 'incoming';

export interface CallRowView {
  isVideo: boolean;
  direction: CallDirection;
  /** "Video call" / "Voice call". */
  title: TextRef;
  /** The duration, or a status text. */
  status: DisplayText;
  /** Drawn in the missed-call tone with the missed icon. */
  missed: boolean;
  /** The invite's time, for the "HH:mm" label. */
  timestamp: number;
}

export function getCallRowView(invite: MatrixEvent, summary: CallSummary | undefined, myUserId: string): CallRowView {
  const direction: CallDirection = invite.getSender() === myUserId ? 'outgoing' : 'incoming';
  const incoming = direction === 'incoming';
  const isVideo = summary?.isVideo ?? false;
  let status: DisplayText;
  let missed = false;
  if (summary?.answeredTs !== undefined && summary.endedTs !== undefined) {
    status = formatCallDuration(summary.endedTs - summary.answeredTs);
  } else if (summary?.answeredTs !== undefined) {
    status = textRef('timeline.call_in_progress');
  } else if (summary?.rejected) {
    status = textRef('timeline.call_declined');
    missed = incoming;
  } else if (summary?.endedTs !== undefined) {
    status = textRef(incoming ? 'timeline.call_missed' : 'timeline.call_no_answer');
    missed = incoming;
  } else {
    status = textRef(incoming ? 'timeline.call_incoming' : 'timeline.call_outgoing');
  }
  return {
    isVideo,
    direction,
    title: textRef(isVideo ? 'timeline.call_video' : 'timeline.call_voice'),
    status,
    missed,
    timestamp: invite.getTs(),
  };
}

/** The typing line for the names of the members typing, or null when nobody is. */
export function getTypingText(names: readonly string[]): TextRef | null {
  if (names.length === 0) return null;
  if (names.length === 1) return textRef('chat.typing_single', { name: names[0] });
  if (names.length === 2) return textRef('chat.typing_pair', { first: names[0], second: names[1] });
  return textRef('chat.typing_several', { name: names[0], others: names.length - 1 });
}
