// The room message model of the chat area: the snapshot of the selected
// room's live timeline, kept current from the client's notifications, with
// history paging, debounced read receipts, reactions and poll votes. One
// model lives as long as the chat area; switching rooms re-runs the opening
// steps, and every asynchronous step checks that its room is still shown.
import {
  EventTimeline,
  KnownMembership,
  MatrixEventEvent,
  RoomEvent,
  type IRoomTimelineData,
  type MatrixClient,
  type MatrixEvent,
  type Room,
} from 'matrix-js-sdk';
import { createStore, type StoreApi } from 'zustand/vanilla';
import {
  EVENT_POLL_RESPONSE,
  EVENT_REACTION,
  HISTORY_PAGE_SIZE,
  READ_RECEIPT_DELAY_MS,
  buildPollResponseContent,
  emptyTimelineSnapshot,
  getReactionToggle,
  getReadReceiptTarget,
  getReadReceiptType,
  loadRoomHistory,
  paginateUntilEvent,
  processTimelineEvents,
  type TimelineSnapshot,
  type TombstoneCheck,
} from '../../entities/message';

export interface RoomMessagesState {
  roomId: string | null;
  snapshot: TimelineSnapshot;
  /** The opening page (or a retry of it) is running. */
  isLoadingHistory: boolean;
  /** A page asked for by scrolling to the top is running. */
  isLoadingOlder: boolean;
  /** The server may hold older events than the live timeline. */
  canLoadOlder: boolean;
}

export interface RoomMessagesDeps {
  isTombstoned?: TombstoneCheck;
  /** The `showReadReceipts` setting, read when a receipt is sent. */
  showReadReceipts: () => boolean;
  setTimer?: (fn: () => void, ms: number) => unknown;
  clearTimer?: (handle: unknown) => void;
  /** Coalesces a burst of decryptions into one recomputation. */
  decryptDelayMs?: number;
}

/** Whether the live timeline has a pagination token to go further back. */
function hasOlderHistory(room: Room): boolean {
  return room.getLiveTimeline().getPaginationToken(EventTimeline.BACKWARDS) !== null;
}

export class RoomMessagesModel {
  readonly store: StoreApi<RoomMessagesState>;
  /** Rooms whose history was loaded during this chat area's life. */
  private readonly loadedRooms = new Set<string>();
  private room: Room | null = null;
  /** Bumped on every room switch; an async step holding an older value stops. */
  private generation = 0;
  private receiptTimer: unknown = null;
  private decryptTimer: unknown = null;
  private historyRetryRunning = false;
  private detach: (() => void) | null = null;
  private readonly setTimer: (fn: () => void, ms: number) => unknown;
  private readonly clearTimer: (handle: unknown) => void;

  constructor(
    private readonly client: MatrixClient,
    private readonly deps: RoomMessagesDeps,
  ) {
    this.setTimer = deps.setTimer ?? ((fn, ms) => setTimeout(fn, ms));
    this.clearTimer = deps.clearTimer ?? ((h) => clearTimeout(h as ReturnType<typeof setTimeout>));
    this.store = createStore<RoomMessagesState>()(() => ({
      roomId: null,
      snapshot: emptyTimelineSnapshot(),
      isLoadingHistory: false,
      isLoadingOlder: false,
      canLoadOlder: false,
    }));
  }

  get currentRoom(): Room | null {
    return this.room;
  }

  /** Shows `room` (or nothing). Showing the same room again does nothing. */
  open(room: Room | null): void {
    if (room === this.room) return;
    this.leave();
    this.room = room;
    const generation = ++this.generation;
    if (!room) {
      this.store.setState({ roomId: null, snapshot: emptyTimelineSnapshot(), isLoadingHistory: false, isLoadingOlder: false, canLoadOlder: false });
      return;
    }
    this.store.setState({ roomId: room.roomId, isLoadingHistory: false, isLoadingOlder: false, canLoadOlder: hasOlderHistory(room) });
    this.recompute();
    this.attach(room);
    void this.runOpening(room, generation);
  }

  /** The chat area closes: listeners and timers end and the loaded set is forgotten. */
  close(): void {
    this.open(null);
    this.loadedRooms.clear();
  }

  private isCurrent(room: Room, generation: number): boolean {
    return this.room === room && this.generation === generation;
  }

  private async runOpening(room: Room, generation: number): Promise<void> {
    if (!this.loadedRooms.has(room.roomId)) {
      this.store.setState({ isLoadingHistory: true });
      const more = await loadRoomHistory(this.client, room, HISTORY_PAGE_SIZE);
      if (!this.isCurrent(room, generation)) return;
      // A room opened before the first sync filled it would otherwise never page.
      if (room.getLiveTimeline().getEvents().length > 2) this.loadedRooms.add(room.roomId);
      this.store.setState({ isLoadingHistory: false, canLoadOlder: more && hasOlderHistory(room) });
      this.recompute();
    }
    this.sendReadReceipt(room);
  }

  /** Recomputes the snapshot of the shown room from scratch. */
  recompute(): void {
    const room = this.room;
    if (!room) return;
    this.store.setState({ snapshot: processTimelineEvents(room, this.deps.isTombstoned) });
  }

  private attach(room: Room): void {
    const client = this.client;
    const generation = this.generation;
    const mine = (r: Room | undefined | null) => r?.roomId === room.roomId && this.isCurrent(room, generation);

    let trimQueued = false;
    const onTimeline = (_ev: MatrixEvent, r: Room | undefined, toStart: boolean | undefined, removed: boolean, data: IRoomTimelineData) => {
      if (!mine(r) || toStart) return;
      // Thread timelines announce their events too; only the main timeline makes rows.
      if (data?.timeline && data.timeline.getTimelineSet() !== room.getUnfilteredTimelineSet()) return;
      if (removed) {
        // Old history dropped from memory comes event by event: one redraw for all of it, and it can be loaded again.
        if (trimQueued) return;
        trimQueued = true;
        queueMicrotask(() => {
          trimQueued = false;
          if (!this.isCurrent(room, generation)) return;
          this.store.setState({ canLoadOlder: hasOlderHistory(room) });
          this.recompute();
        });
        return;
      }
      this.recompute();
      this.scheduleReceipt(room);
      if (!this.loadedRooms.has(room.roomId) && !this.historyRetryRunning) void this.retryHistory(room, generation);
    };
    const onRedaction = (_ev: MatrixEvent, r: Room) => mine(r) && this.recompute();
    const onLocalEcho = (_ev: MatrixEvent, r: Room) => mine(r) && this.recompute();
    const onReset = (r: Room | undefined) => {
      if (!mine(r)) return;
      this.recompute();
      void this.pageAndRecompute(room, generation);
    };
    const onMembership = (r: Room, membership: string, prev?: string) => {
      if (!mine(r) || prev !== KnownMembership.Invite || membership !== KnownMembership.Join) return;
      this.loadedRooms.delete(room.roomId);
      this.recompute();
      void this.pageAndRecompute(room, generation).then(() => {
        if (this.isCurrent(room, generation)) this.loadedRooms.add(room.roomId);
      });
    };
    const onDecrypted = (ev: MatrixEvent) => {
      if (ev.getRoomId() !== room.roomId || !this.isCurrent(room, generation)) return;
      if (this.decryptTimer !== null) return;
      this.decryptTimer = this.setTimer(() => {
        this.decryptTimer = null;
        if (this.isCurrent(room, generation)) this.recompute();
      }, this.deps.decryptDelayMs ?? 16);
    };

    client.on(RoomEvent.Timeline, onTimeline);
    client.on(RoomEvent.Redaction, onRedaction);
    client.on(RoomEvent.LocalEchoUpdated, onLocalEcho);
    client.on(RoomEvent.TimelineReset, onReset);
    client.on(RoomEvent.MyMembership, onMembership);
    client.on(MatrixEventEvent.Decrypted, onDecrypted);
    this.detach = () => {
      client.removeListener(RoomEvent.Timeline, onTimeline);
      client.removeListener(RoomEvent.Redaction, onRedaction);
      client.removeListener(RoomEvent.LocalEchoUpdated, onLocalEcho);
      client.removeListener(RoomEvent.TimelineReset, onReset);
      client.removeListener(RoomEvent.MyMembership, onMembership);
      client.removeListener(MatrixEventEvent.Decrypted, onDecrypted);
    };
  }

  private leave(): void {
    this.detach?.();
    this.detach = null;
    if (this.receiptTimer !== null) this.clearTimer(this.receiptTimer);
    if (this.decryptTimer !== null) this.clearTimer(this.decryptTimer);
    this.receiptTimer = null;
    this.decryptTimer = null;
    this.historyRetryRunning = false;
  }

  private async retryHistory(room: Room, generation: number): Promise<void> {
    this.historyRetryRunning = true;
    try {
      const more = await loadRoomHistory(this.client, room, HISTORY_PAGE_SIZE);
      if (!this.isCurrent(room, generation)) return;
      this.loadedRooms.add(room.roomId);
      this.store.setState({ canLoadOlder: more && hasOlderHistory(room) });
      this.recompute();
    } finally {
      if (this.isCurrent(room, generation)) this.historyRetryRunning = false;
    }
  }

  private async pageAndRecompute(room: Room, generation: number): Promise<void> {
    const more = await loadRoomHistory(this.client, room, HISTORY_PAGE_SIZE);
    if (!this.isCurrent(room, generation)) return;
    this.store.setState({ canLoadOlder: more && hasOlderHistory(room) });
    this.recompute();
  }

  private scheduleReceipt(room: Room): void {
    if (this.receiptTimer !== null) this.clearTimer(this.receiptTimer);
    const generation = this.generation;
    this.receiptTimer = this.setTimer(() => {
      this.receiptTimer = null;
      if (this.isCurrent(room, generation)) this.sendReadReceipt(room);
    }, READ_RECEIPT_DELAY_MS);
  }

  /** Marks the room read up to the newest event of its live timeline. */
  private sendReadReceipt(room: Room): void {
    const target = getReadReceiptTarget(room.getLiveTimeline().getEvents());
    if (!target) return;
    this.client.sendReadReceipt(target, getReadReceiptType(this.deps.showReadReceipts())).catch((err: unknown) => {
      console.warn('Failed to send read receipt:', err);
    });
  }

  /**
   * One older page, asked for when the reader scrolls to the top. Does
   * nothing while another page runs or when there is no older history.
   */
  async loadOlder(): Promise<void> {
    const room = this.room;
    const state = this.store.getState();
    if (!room || state.isLoadingOlder || state.isLoadingHistory || !state.canLoadOlder) return;
    const generation = this.generation;
    this.store.setState({ isLoadingOlder: true });
    const more = await loadRoomHistory(this.client, room, HISTORY_PAGE_SIZE);
    if (!this.isCurrent(room, generation)) return;
    this.store.setState({ isLoadingOlder: false, canLoadOlder: more && hasOlderHistory(room) });
    this.recompute();
  }

  /** Pages back until the room holds `eventId` (at most 12 pages); true when it does afterwards. */
  async loadUntilEvent(eventId: string): Promise<boolean> {
    const room = this.room;
    if (!room) return false;
    const generation = this.generation;
    const found = await paginateUntilEvent(this.client, room, eventId, () => !this.isCurrent(room, generation));
    if (!this.isCurrent(room, generation)) return false;
    this.store.setState({ canLoadOlder: hasOlderHistory(room) });
    this.recompute();
    return found;
  }

  /** Toggles the current user's reaction `key` on `eventId`. */
  async sendReaction(eventId: string, key: string): Promise<void> {
    const room = this.room;
    const me = this.client.getUserId();
    if (!room || !me) return;
    const toggle = getReactionToggle(this.store.getState().snapshot.reactionMap, room.getLiveTimeline().getEvents(), eventId, key, me);
    try {
      if (toggle.action === 'redact') await this.client.redactEvent(room.roomId, toggle.reactionEventId);
      else if (toggle.action === 'send') await this.client.sendEvent(room.roomId, EVENT_REACTION as never, toggle.content as never);
    } catch (err) {
      console.warn('Failed to toggle reaction:', err);
    }
  }

  /** Sends one vote for `answerId` in the poll `pollEventId`. */
  async sendPollVote(pollEventId: string, answerId: string): Promise<void> {
    const room = this.room;
    if (!room) return;
    try {
      await this.client.sendEvent(room.roomId, EVENT_POLL_RESPONSE as never, buildPollResponseContent(pollEventId, answerId) as never);
    } catch (err) {
      console.warn('Failed to send poll vote:', err);
    }
  }
}
