// Background notifications: follows the running client's live events and
// pending invitations, and shows system notifications and plays the alert
// sounds by the rules of rules.ts. No React here; useBackgroundNotifications
// binds it for as long as the messenger is mounted.
import {
  ClientEvent,
  EventType,
  MatrixEventEvent,
  NotificationCountType,
  RoomEvent,
  type IRoomTimelineData,
  type MatrixClient,
  type MatrixEvent,
  type Room,
} from 'matrix-js-sdk';
import { isNotifyingEvent, pushRulesOf } from '../../system/state/unread';
import { createLogger } from '../../system/observability/logger';
import {
  alertPlan,
  INVITATION_ICON,
  INVITATION_TITLE,
  invitationBody,
  invitationGrowth,
  isMutedForNotifications,
  messageGate,
  messageNotificationBody,
  normaliseCounts,
  notificationSenderName,
  notificationTitle,
  roomsNotificationPreferences,
  takeCountChange,
  type NotificationCounts,
  type NotificationSettings,
  type RoomsNotificationPreferences,
  type Translate,
} from './rules';

const log = createLogger('Notifications');

export interface ShownNotification {
  close(): void;
}

/** The platform's notification interface (the shell replaces the page's with its own service). */
export interface SystemNotifications {
  permission(): string;
  show(title: string, options: { body: string; icon?: string; badge?: string; silent: boolean }, onClick: () => void): ShownNotification | null;
}

export type AlertSound = 'message' | 'invite';

export interface AlertSounds {
  play(sound: AlertSound): void;
}

export interface NotifierDeps {
  settings(): NotificationSettings;
  notifications: SystemNotifications;
  sounds: AlertSounds;
  windowFocused(): boolean;
  selectedRoomId(): string | null;
  /** Pending invitations right now. */
  invitedCount(): number;
  /** A message notification was clicked. */
  openRoom(roomId: string): void;
  /** An invitation notification was clicked. */
  openMessenger(): void;
  /** The room's 96 px avatar thumbnail (a direct chat's partner when the room has none). */
  iconFor(room: Room): string | undefined;
  t: Translate;
  /**
   * Runs the showing of a burst's notification once the current work is done
   * (the next task by default).
   */
  schedule?: (run: () => void) => void;
}

const defaultSchedule = (run: () => void): void => void setTimeout(run, 0);

/** Time spent handling live events and showing their notifications (read by the benchmark through the test hooks). */
export const notifierTiming = { events: 0, totalMs: 0, flushes: 0, flushMs: 0 };

const now = (): number => (typeof performance !== 'undefined' ? performance.now() : Date.now());

/** The page's own notification interface; "denied" where there is none. */
export function pageNotifications(): SystemNotifications {
  return {
    permission: () => (typeof Notification === 'undefined' ? 'denied' : Notification.permission),
    show(title, options, onClick) {
      if (typeof Notification === 'undefined') return null;
      const notification = new Notification(title, options);
      notification.onclick = () => {
        onClick();
        notification.close();
      };
      return notification;
    },
  };
}

export const ALERT_SOUND_FILES: Record<AlertSound, string> = {
  message: '/sound/alert-message.ogg',
  invite: '/sound/alert-invite.ogg',
};

/** One hidden player per sound, loaded at once; a refused playback is skipped. */
export function pageSounds(): AlertSounds {
  const players = new Map<AlertSound, HTMLAudioElement>();
  if (typeof Audio !== 'undefined') {
    for (const [sound, src] of Object.entries(ALERT_SOUND_FILES) as [AlertSound, string][]) {
      const player = new Audio(src);
      player.preload = 'auto';
      players.set(sound, player);
    }
  }
  return {
    play(sound) {
      const player = players.get(sound);
      if (!player) return;
      try {
        player.currentTime = 0;
        void player.play()?.catch(() => undefined);
      } catch {
        // the web view refused to play: skipped
      }
    },
  };
}

/** Rooms the user is invited to. */
export function countInvites(client: MatrixClient): number {
  let n = 0;
  for (const room of client.getRooms()) if (room.getMyMembership() === 'invite') n += 1;
  return n;
}

function awaitingDecryption(event: MatrixEvent): boolean {
  return event.isBeingDecrypted() || (event.isEncrypted() && event.getClearContent() === null && !event.isDecryptionFailure());
}

/** Starts following `client`; returns the stop function. */
export function bindBackgroundNotifications(client: MatrixClient, deps: NotifierDeps): () => void {
  const counts = new Map<string, NotificationCounts>();
  let preferences: RoomsNotificationPreferences = roomsNotificationPreferences(pushRulesOf(client));
  let mutedCache = new Map<string, boolean>();
  let openMessage: ShownNotification | null = null;
  let pending: { room: Room; senderId: string } | null = null;
  let flushScheduled = false;
  let previousInvites = 0;
  let stopped = false;

  const isMuted = (roomId: string): boolean => {
    let muted = mutedCache.get(roomId);
    if (muted === undefined) {
      muted = isMutedForNotifications(roomId, preferences, pushRulesOf(client));
      mutedCache.set(roomId, muted);
    }
    return muted;
  };

  const notifyMessage = (event: MatrixEvent, room: Room, syncState: string | null): void => {
    const gate = messageGate({
      syncState,
      windowFocused: deps.windowFocused(),
      selectedRoomId: deps.selectedRoomId(),
      roomId: room.roomId,
      live: true,
      notifying: isNotifyingEvent(event),
      muted: isMuted(room.roomId),
      eventId: event.getId(),
      senderId: event.getSender(),
      ownUserId: client.getUserId(),
    });
    if (gate !== 'pass') return;
    const current = normaliseCounts(
      room.getUnreadNotificationCount(NotificationCountType.Total),
      room.getUnreadNotificationCount(NotificationCountType.Highlight),
    );
    if (!takeCountChange(counts, room.roomId, current)) return;

    // Shown at the end of the burst: of several, only the newest would stay open anyway.
    pending = { room, senderId: event.getSender()! };
    scheduleFlush();
  };

  /** Shows the newest message notification of the burst and plays the sound once. */
  const flush = (): void => {
    flushScheduled = false;
    const due = pending;
    pending = null;
    if (stopped || !due) return;
    const started = now();
    try {
      const { room, senderId } = due;
      const settings = deps.settings();
      const plan = alertPlan(settings, deps.notifications.permission());
      if (plan.show) {
        const name = notificationSenderName(senderId, room.getMember(senderId)?.name);
        let icon: string | undefined;
        try {
          icon = deps.iconFor(room);
        } catch {
          icon = undefined;
        }
        openMessage?.close();
        try {
          openMessage = deps.notifications.show(
            notificationTitle(room.name),
            { body: messageNotificationBody(deps.t, settings.notificationPreview, name), icon, badge: icon, silent: true },
            () => deps.openRoom(room.roomId),
          );
        } catch (error) {
          log.warn('Showing a notification failed:', error);
        }
      }
      if (plan.sound) deps.sounds.play('message');
    } finally {
      const spent = now() - started;
      notifierTiming.totalMs += spent;
      notifierTiming.flushes += 1;
      notifierTiming.flushMs += spent;
    }
  };

  const scheduleFlush = (): void => {
    if (flushScheduled) return;
    flushScheduled = true;
    (deps.schedule ?? defaultSchedule)(flush);
  };

  const onTimeline = (
    event: MatrixEvent,
    room: Room | undefined,
    toStartOfTimeline: boolean | undefined,
    _removed: boolean,
    data: IRoomTimelineData,
  ): void => {
    const started = now();
    try {
      // Cheap checks first: most events of a sync burst stop here.
      const syncState = client.getSyncState();
      if (syncState !== 'SYNCING' || !room || toStartOfTimeline || !data?.liveEvent) return;
      if (awaitingDecryption(event)) {
        // Decide once the content is known; the sync state is the one at arrival.
        event.once(MatrixEventEvent.Decrypted, () => {
          if (!stopped) notifyMessage(event, room, syncState);
        });
        return;
      }
      notifyMessage(event, room, syncState);
    } catch (error) {
      log.warn('A timeline event could not be handled:', error);
    } finally {
      notifierTiming.events += 1;
      notifierTiming.totalMs += now() - started;
    }
  };

  // Invitations are counted once per processed sync, so several arriving together notify once.
  const onSync = (state: string | null): void => {
    const current = deps.invitedCount();
    const growth = invitationGrowth(previousInvites, current, state);
    previousInvites = current;
    if (growth === 0) return;
    const plan = alertPlan(deps.settings(), deps.notifications.permission());
    if (plan.show) {
      try {
        deps.notifications.show(
          INVITATION_TITLE,
          { body: invitationBody(growth), icon: INVITATION_ICON, badge: INVITATION_ICON, silent: true },
          () => deps.openMessenger(),
        );
      } catch (error) {
        log.warn('Showing a notification failed:', error);
      }
    }
    if (plan.sound) deps.sounds.play('invite');
  };

  const onAccountData = (event: MatrixEvent): void => {
    if (event.getType() !== EventType.PushRules) return;
    preferences = roomsNotificationPreferences(event.getContent());
    mutedCache = new Map();
  };

  previousInvites = deps.invitedCount();
  client.on(RoomEvent.Timeline, onTimeline);
  client.on(ClientEvent.Sync, onSync);
  client.on(ClientEvent.AccountData, onAccountData);
  return () => {
    stopped = true;
    client.removeListener(RoomEvent.Timeline, onTimeline);
    client.removeListener(ClientEvent.Sync, onSync);
    client.removeListener(ClientEvent.AccountData, onAccountData);
  };
}
