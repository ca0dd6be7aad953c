import { useEffect, useRef } from 'react';
import type { MatrixClient, Room } from 'matrix-js-sdk';
import { directChatPartner } from '../../entities/room';
import { t } from '../../shared/i18n';
import { authenticatedMediaUrl, isEffectiveDMRoom } from '../../system/matrix';
import { navigationStore } from '../../system/state/navigation';
import { useSettingsStore } from '../../system/state/settings';
import { bindBackgroundNotifications, countInvites, notifierTiming, pageNotifications, pageSounds } from './notifier';

export interface BackgroundNotificationsProps {
  client: MatrixClient;
  /** Shows the room of a clicked message notification. */
  onOpenRoom(roomId: string): void;
}

const ICON_SIZE = 96;

/** The room's own avatar, or for a direct chat without one the partner's. */
export function notificationIcon(client: MatrixClient, room: Room): string | undefined {
  let mxc = room.getMxcAvatarUrl();
  if (!mxc && isEffectiveDMRoom(room)) mxc = directChatPartner(room)?.getMxcAvatarUrl() ?? null;
  return authenticatedMediaUrl(client, mxc, { width: ICON_SIZE, height: ICON_SIZE, method: 'crop' });
}

function focusWindow(): void {
  try {
    window.focus();
  } catch {
    // not allowed here: the room still opens
  }
}

/** Notifications and alert sounds for new messages and invitations; draws nothing. */
export function BackgroundNotifications({ client, onOpenRoom }: BackgroundNotificationsProps) {
  const openRoom = useRef(onOpenRoom);
  openRoom.current = onOpenRoom;

  useEffect(() => {
    if (__VEYRA_TEST_HOOKS__) {
      const target = window as unknown as { __veyraTest?: Record<string, unknown> };
      target.__veyraTest = Object.assign(target.__veyraTest ?? {}, { notifications: { timing: notifierTiming } });
    }
    return bindBackgroundNotifications(client, {
      settings: () => useSettingsStore.getState().settings,
      notifications: pageNotifications(),
      sounds: pageSounds(),
      windowFocused: () => document.hasFocus(),
      selectedRoomId: () => navigationStore.getState().selectedRoomId,
      invitedCount: () => countInvites(client),
      openRoom: (roomId) => {
        focusWindow();
        openRoom.current(roomId);
      },
      openMessenger: focusWindow,
      iconFor: (room) => notificationIcon(client, room),
      t,
    });
  }, [client]);

  return null;
}
