// What the message menu does to one event of a room. The menu's own state
// (open, point, event) belongs to the chat area that draws it.
import { useMemo } from 'react';
import type { MatrixClient, Room } from 'matrix-js-sdk';
import { getAcceptedEdit, getEditedContent, type EditsMap } from '../../entities/message';
import { t } from '../../shared/i18n';
import { roomPowerFacts } from './powerLevels';
import { canRedactMessage, getCopyText } from './rules';

export interface MessageContextMenuModel {
  /** The user may delete the event (read from the room's state now). */
  canRedactMessage(eventId: string): boolean;
  /** Deletes the event after checking the permission again; failures are logged. */
  delete(eventId: string): Promise<void>;
  /** The text "Copy Text" copies for the event, as its bubble shows it. */
  copyText(eventId: string, edits: EditsMap): string;
}

export function useMessageContextMenu(client: MatrixClient, room: Room): MessageContextMenuModel {
  return useMemo(() => {
    const userId = client.getSafeUserId();
    const allowed = (eventId: string) => {
      const event = room.findEventById(eventId);
      return event !== undefined && canRedactMessage(event.getSender() === userId, roomPowerFacts(room), userId);
    };
    return {
      canRedactMessage: allowed,
      async delete(eventId) {
        if (!allowed(eventId)) {
          console.warn('[MessageActions] No permission to delete this message');
          return;
        }
        try {
          await client.redactEvent(room.roomId, eventId);
        } catch (error) {
          console.warn('[MessageActions] Failed to delete message:', error);
        }
      },
      copyText(eventId, edits) {
        const event = room.findEventById(eventId);
        return event ? getCopyText(event, getEditedContent(getAcceptedEdit(event, edits)), t) : '';
      },
    };
  }, [client, room]);
}
