import { useEffect } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import { railBadges } from '../unread/railBadges';
import { bindUnreadModel, type UnreadModelOptions } from '../unread/unreadModel';
import { unreadStore } from '../unread/unreadStore';
import { roomIdLists } from './roomIdLists';
import { roomListModel } from './roomListModel';
import { navigationStore } from '../navigation/navigationStore';
import { bindTimelineTrimming } from './timelineTrim';
import { bindListPreviewSaving } from './listPreview';
import { isTeardownStarted } from '../../client/lifecycle/logout';
import { installEventLinks } from './eventLinks';

// Before any client maps a message: every message then keeps one small record of where its events go.
installEventLinks();

/**
 * Binds the page's shared room stores (id lists, chat lists, unread store and
 * rail badges) to `client`, each initialised from it, and keeps the timelines
 * of rooms not open short. Returns the unbinder.
 */
export function bindRoomStores(client: MatrixClient, options: UnreadModelOptions = {}): () => void {
  const unbinders = [
    roomIdLists.bind(client),
    roomListModel.bind(client),
    bindUnreadModel(client, unreadStore, options),
    railBadges.bind(client),
    bindTimelineTrimming(client, () => navigationStore.getState().selectedRoomId),
    bindListPreviewSaving(client, roomListModel, { stopped: isTeardownStarted }),
  ];
  return () => unbinders.reverse().forEach((unbind) => unbind());
}

/** Binds the shared room stores for as long as the calling screen is mounted. */
export function useBindRoomStores(client: MatrixClient | null | undefined, options: UnreadModelOptions = {}): void {
  const { notificationType } = options;
  useEffect(() => (client ? bindRoomStores(client, { notificationType }) : undefined), [client, notificationType]);
}
