// Short names of users as messages show them.
import { getLocalpart, looksLikeUserId } from '../../shared/utils/userId';
import { textRef, type DisplayText } from './text';

/** "Unknown", for a user without any usable name. */
export const UNKNOWN_NAME = textRef('message.unknown_sender');

/**
 * A member's short name: the name unless it looks like a user id, then its
 * localpart, else "Unknown".
 */
export function getShortName(name: string | null | undefined): DisplayText {
  const n = name ?? '';
  if (n !== '' && !looksLikeUserId(n)) return n;
  const local = getLocalpart(n);
  return local !== '' ? local : UNKNOWN_NAME;
}

/** A member's name unless it is empty or looks like a user id, else the localpart of the member's own id ("" for none). */
export function memberShortName(name: string | null | undefined, userId: string): string {
  return name && !looksLikeUserId(name) ? name : getLocalpart(userId);
}

/**
 * The sender name of a bubble: the member's name, else the sender id; a
 * value that looks like a user id gives its localpart; "Unknown" when empty.
 */
export function getSenderDisplayName(memberName: string | null | undefined, senderId: string | null | undefined): DisplayText {
  return getShortName(memberName || senderId || '');
}
