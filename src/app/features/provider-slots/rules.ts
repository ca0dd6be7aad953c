// Pure rules of the app slots: which chat-header panels sit at a place, what
// a click on one opens, and the room name an app panel is given.
import type { ChatHeaderInlineRegistration, InlinePanelPosition } from '../../system/veyrasys-core/providers';

export const HEADER_POSITIONS: readonly InlinePanelPosition[] = ['before_search', 'after_search', 'before_info', 'after_info'];

/** The panels of one place of the header, in the order the store gave them. */
export function panelsAt(panels: readonly ChatHeaderInlineRegistration[], position: InlinePanelPosition): ChatHeaderInlineRegistration[] {
  return panels.filter((panel) => panel.position === position);
}

export type PanelClick =
  | { kind: 'compact'; appId: string; panelId: string }
  | { kind: 'inline'; props: { appId: string; panelId: string; roomId: string } };

/** "compact" opens inside the chat area; any other display mode the inline panel over the main area. */
export function panelClick(panel: ChatHeaderInlineRegistration, roomId: string): PanelClick {
  const appId = panel.appId ?? panel.id;
  if (panel.displayMode === 'compact') return { kind: 'compact', appId, panelId: panel.id };
  return { kind: 'inline', props: { appId, panelId: panel.id, roomId } };
}

/** The text between the leading "@" and the first ":" of a user id. */
export function localpart(userId: string): string {
  const body = userId.startsWith('@') ? userId.slice(1) : userId;
  const colon = body.indexOf(':');
  return colon >= 0 ? body.slice(0, colon) : body;
}

export interface PanelRoomFacts {
  /** The room's name, or null when it has none. */
  roomName: string | null;
  /** The signed-in user, when known. */
  ownUserId: string | null;
  /** Joined members: user id and display name (when set). */
  joined: ReadonlyArray<{ userId: string; displayName?: string | null }>;
}

/**
 * The room name an app panel shows: in a chat with one other member that
 * member's name (else their localpart); alone, the user's own name; in a
 * group the room's name.
 */
export function panelRoomName(facts: PanelRoomFacts | null): string | null {
  if (!facts) return null;
  const roomName = facts.roomName || null;
  if (!facts.ownUserId) return roomName;
  const others = facts.joined.filter((m) => m.userId !== facts.ownUserId);
  if (others.length === 1) return others[0].displayName || localpart(others[0].userId);
  if (others.length === 0) return facts.joined.find((m) => m.userId === facts.ownUserId)?.displayName || roomName;
  return roomName;
}
