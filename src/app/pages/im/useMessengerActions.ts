import { useMemo } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import { navigationStore, type ControlSection } from '../../system/state/navigation';
import { markRoomSeen, unreadStore } from '../../system/state/unread';
import type { CreateKind } from '../../widgets/chat-sidebar';
import type { ScreenStore } from './screenState';

export interface MessengerActions {
  /** Opens a room: its badge clears at once (the read receipt follows from the timeline). */
  selectRoom(roomId: string | null): void;
  /** A room was left from the list; deselect it when it was open. */
  roomLeft(roomId: string): void;
  changeSection(section: ControlSection): void;
  create(kind: CreateKind): void;
}

const nav = () => navigationStore.getState();

/** The screen operations of the messenger, over the navigation store and the screen's own state. */
export function createMessengerActions(client: MatrixClient, screen: ScreenStore): MessengerActions {
  const selectRoom = (roomId: string | null): void => {
    if (roomId) {
      screen.getState().setPublicPreview(null);
      const room = client.getRoom(roomId);
      if (room) markRoomSeen(room);
      else unreadStore.delete(roomId);
    }
    nav().selectRoom(roomId);
  };

  return {
    selectRoom,
    roomLeft(roomId) {
      if (nav().selectedRoomId === roomId) nav().selectRoom(null);
    },
    changeSection(section) {
      nav().closeInlinePanel();
      screen.getState().setPublicPreview(null);
      nav().setActiveSection(section);
      screen.getState().resetForSection();
    },
    create(kind) {
      screen.getState().setNewChatMenuOpen(false);
      if (kind === 'dm') {
        nav().openInlinePanel('create-room', { roomType: 'dm', onCreated: (roomId: string) => selectRoom(roomId) });
        return;
      }
      nav().openInlinePanel('create-room', {
        roomType: kind,
        onCreated: (roomId: string) => {
          nav().setActiveSection('groups');
          selectRoom(roomId);
        },
      });
    },
  };
}

export function useMessengerActions(client: MatrixClient, screen: ScreenStore): MessengerActions {
  return useMemo(() => createMessengerActions(client, screen), [client, screen]);
}
