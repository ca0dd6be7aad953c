// The send and edit models of the composer, over the page's per-room drafts.
import { useCallback, useSyncExternalStore } from 'react';
import { ClientEvent, RoomEvent, RoomStateEvent, type MatrixClient, type MatrixEvent, type Room } from 'matrix-js-sdk';
import { getAcceptedEdit, getEditedContent, type EditsMap } from '../../entities/message';
import { composerBusy, composerDrafts, setBusy, useComposerBusy, useComposerDraft } from './composerStore';
import {
  buildTextMessageContent,
  decideEditSave,
  getConfirmedEventId,
  getEditCurrentText,
  getMessageSendBlockReason,
  getTextToSend,
  replyTargetFromEvent,
  type MessageSendBlockReason,
} from './rules';

/** Why sending is blocked in `room` right now; read on every draw, redrawn on sync, membership and member changes. */
export function useSendBlockReason(client: MatrixClient, room: Room | null, isDirect: boolean): MessageSendBlockReason | null {
  const subscribe = useCallback(
    (listener: () => void) => {
      client.on(ClientEvent.Sync, listener);
      client.on(RoomEvent.MyMembership, listener);
      client.on(RoomStateEvent.Members, listener);
      return () => {
        client.removeListener(ClientEvent.Sync, listener);
        client.removeListener(RoomEvent.MyMembership, listener);
        client.removeListener(RoomStateEvent.Members, listener);
      };
    },
    [client],
  );
  return useSyncExternalStore(subscribe, () => getMessageSendBlockReason(client, room, isDirect));
}

export interface SendModel {
  text: string;
  setText: (text: string) => void;
  isSending: boolean;
  hasMessage: boolean;
  sendBlockedReason: MessageSendBlockReason | null;
  /** Resolves once the send finished (or did not start). */
  sendMessage: () => Promise<void>;
}

export function useSendMessage(client: MatrixClient, room: Room | null, isDirect: boolean): SendModel {
  const roomId = room?.roomId ?? null;
  const draft = useComposerDraft(roomId);
  const isSending = useComposerBusy('sending', roomId);
  const sendBlockedReason = useSendBlockReason(client, room, isDirect);

  const setText = useCallback((text: string) => roomId && composerDrafts.getState().setText(roomId, text), [roomId]);

  const sendMessage = useCallback(async () => {
    if (!room || sendBlockedReason) return;
    const id = room.roomId;
    const drafts = composerDrafts.getState();
    const current = drafts.drafts[id];
    const typed = (current?.text ?? '').trim();
    const toSend = getTextToSend(typed);
    if (toSend === null || isRoomBusy('sending', id)) return;
    const replyEvent = current?.replyToEventId ? room.findEventById(current.replyToEventId) : undefined;
    const reply = replyEvent ? replyTargetFromEvent(replyEvent) : null;
    setBusy('sending', id, true);
    drafts.takeTextForSend(id);
    const txnId = client.makeTxnId();
    let sending: Promise<unknown>;
    try {
      // The library puts the message into the timeline as pending before it returns; from then on the
      // composer is free for the next one, and the queue sends them in order (also after a lost connection).
      sending = client.sendMessage(id, buildTextMessageContent(toSend, { roomId: id, reply }) as never, txnId);
    } catch (err) {
      sending = Promise.reject(err);
    } finally {
      setBusy('sending', id, false);
    }
    try {
      getConfirmedEventId(await sending);
      composerDrafts.getState().sendSucceeded(id);
    } catch (err) {
      console.warn('Failed to send message:', err);
      // A message that reached the timeline stays there, marked failed with "Retry"; only one that never did goes back into the field.
      if (!hasLocalEcho(room, txnId)) composerDrafts.getState().sendFailed(id, typed);
    }
  }, [client, room, sendBlockedReason]);

  return {
    text: draft.text,
    setText,
    isSending,
    hasMessage: draft.text.trim() !== '',
    sendBlockedReason,
    sendMessage,
  };
}

/** Whether the message sent with `txnId` is in the room's timeline (pending, failed or sent). */
export function hasLocalEcho(room: Room, txnId: string): boolean {
  const events = room.getLiveTimeline().getEvents();
  for (let i = events.length - 1; i >= 0 && i >= events.length - 200; i--) {
    if (events[i].getTxnId() === txnId || events[i].getUnsigned().transaction_id === txnId) return true;
  }
  return false;
}

// Read outside React: the flag may have changed since the last render.
function isRoomBusy(kind: 'sending' | 'savingEdit', roomId: string): boolean {
  return composerBusy.getState()[kind].has(roomId);
}

export interface EditModel {
  isEditing: boolean;
  isSavingEdit: boolean;
  editText: string;
  /** The event being edited, when it is loaded. */
  editedEvent: MatrixEvent | null;
  startEdit: (event: MatrixEvent) => void;
  cancelEdit: () => void;
  setEditText: (text: string) => void;
  saveEdit: () => Promise<void>;
}

/** The edit bar's model; `edits` is the snapshot's edits map, so an edit starts from the text shown. */
export function useEditMessage(client: MatrixClient, room: Room | null, edits: EditsMap): EditModel {
  const roomId = room?.roomId ?? null;
  const draft = useComposerDraft(roomId);
  const isSavingEdit = useComposerBusy('savingEdit', roomId);
  const edit = draft.edit;
  const editedEvent = edit && room ? (room.findEventById(edit.eventId) ?? null) : null;

  const startEdit = useCallback(
    (event: MatrixEvent) => {
      const id = event.getId();
      if (!roomId || !id) return;
      composerDrafts.getState().startEdit(roomId, id, getEditCurrentText(event, getEditedContent(getAcceptedEdit(event, edits))));
    },
    [roomId, edits],
  );
  const cancelEdit = useCallback(() => roomId && composerDrafts.getState().endEdit(roomId), [roomId]);
  const setEditText = useCallback((text: string) => roomId && composerDrafts.getState().setEditText(roomId, text), [roomId]);

  const saveEdit = useCallback(async () => {
    if (!room) return;
    const id = room.roomId;
    const current = composerDrafts.getState().drafts[id]?.edit;
    const event = current ? room.findEventById(current.eventId) : undefined;
    if (!current || !event || isRoomBusy('savingEdit', id)) return;
    const decision = decideEditSave(event, current.text, getEditedContent(getAcceptedEdit(event, edits)));
    if (decision.action === 'none') return;
    if (decision.action === 'close') {
      composerDrafts.getState().endEdit(id);
      return;
    }
    setBusy('savingEdit', id, true);
    try {
      await client.sendMessage(id, decision.content as never);
      composerDrafts.getState().endEdit(id);
    } catch (err) {
      console.warn('Failed to edit message:', err);
    } finally {
      setBusy('savingEdit', id, false);
    }
  }, [client, room, edits]);

  return {
    isEditing: edit !== null,
    isSavingEdit,
    editText: edit?.text ?? '',
    editedEvent,
    startEdit,
    cancelEdit,
    setEditText,
    saveEdit,
  };
}
