import { ClientEvent, EventType, type MatrixClient, type MatrixEvent } from 'matrix-js-sdk';
import {
  M_DIRECT,
  applyDirectMoves,
  applyDirectMovesToRaw,
  filterValidMDirect,
  invertDirectContent,
  planSelfChatRepair,
  type DirectContent,
} from './mDirect';

type Listener = () => void;

/**
 * The user's direct chats as recorded in `m.direct`, validated and repaired.
 * One shared instance per running client; lookups are cached and rebuilt
 * lazily after every change of the account data.
 */
export class DMRoomMap {
  private static sharedInstance: DMRoomMap | undefined;
  private static readonly listeners = new Set<Listener>();

  private validated: DirectContent = {};
  private userToRooms: DirectContent | undefined;
  private roomToUser: Map<string, string> | undefined;
  private repairWritten = false;
  private started = false;

  constructor(private readonly client: MatrixClient) {
    this.load(client.getAccountData(EventType.Direct)?.getContent());
  }

  // -- shared instance --------------------------------------------------

  /** Creates the shared instance for `client` (stopping any previous one) and starts it. */
  static makeShared(client: MatrixClient): DMRoomMap {
    DMRoomMap.sharedInstance?.stop();
    const map = new DMRoomMap(client);
    DMRoomMap.sharedInstance = map;
    map.start();
    DMRoomMap.notify();
    return map;
  }

  static hasShared(): boolean {
    return DMRoomMap.sharedInstance !== undefined;
  }

  static shared(): DMRoomMap {
    if (!DMRoomMap.sharedInstance) throw new Error('DMRoomMap has not been created yet');
    return DMRoomMap.sharedInstance;
  }

  /** The shared instance, or undefined before the client's first prepared sync. */
  static sharedOrUndefined(): DMRoomMap | undefined {
    return DMRoomMap.sharedInstance;
  }

  static stopShared(): void {
    DMRoomMap.sharedInstance?.stop();
    DMRoomMap.sharedInstance = undefined;
    DMRoomMap.notify();
  }

  /** Called when the shared instance appears, goes away, or its `m.direct` changes. */
  static subscribe(listener: Listener): () => void {
    DMRoomMap.listeners.add(listener);
    return () => DMRoomMap.listeners.delete(listener);
  }

  private static notify(): void {
    for (const listener of [...DMRoomMap.listeners]) listener();
  }

  // -- lifecycle --------------------------------------------------------

  start(): void {
    if (this.started) return;
    this.started = true;
    this.client.on(ClientEvent.AccountData, this.onAccountData);
  }

  stop(): void {
    if (!this.started) return;
    this.started = false;
    this.client.removeListener(ClientEvent.AccountData, this.onAccountData);
  }

  private readonly onAccountData = (event: MatrixEvent): void => {
    if (event.getType() !== M_DIRECT) return;
    this.load(event.getContent());
    if (DMRoomMap.sharedInstance === this) DMRoomMap.notify();
  };

  private load(raw: unknown): void {
    const { content, valid } = filterValidMDirect(raw ?? {});
    if (!valid && raw !== undefined) console.warn('[DMRoomMap] Invalid m.direct content occurred');
    this.validated = content;
    this.userToRooms = undefined;
    this.roomToUser = undefined;
  }

  // -- queries ----------------------------------------------------------

  /** The room ids listed for `userId` after repair, or an empty list. */
  getDMRoomsForUserId(userId: string): string[] {
    return this.getUserToRooms()[userId] ?? [];
  }

  /** The user `roomId` is a direct chat with: listed in `m.direct`, else the inviter of a direct invite. */
  getUserIdForRoomId(roomId: string): string | undefined {
    const listed = this.getRoomToUser().get(roomId);
    if (listed) return listed;
    return this.client.getRoom(roomId)?.getDMInviter() ?? undefined;
  }

  /** True when `m.direct` itself lists the room (no inviter fallback). */
  listsRoom(roomId: string): boolean {
    return this.getRoomToUser().has(roomId);
  }

  /** Every room id of the validated content. */
  getRoomIds(): Set<string> {
    return new Set(Object.values(this.validated).flat());
  }

  /** Users with at least one listed room among `joinedRoomIds` (people to suggest for invites). */
  getDirectChatUserIds(joinedRoomIds: Iterable<string>): string[] {
    const joined = new Set(joinedRoomIds);
    return Object.entries(this.validated)
      .filter(([, rooms]) => rooms.some((roomId) => joined.has(roomId)))
      .map(([userId]) => userId);
  }

  private getRoomToUser(): Map<string, string> {
    this.roomToUser ??= invertDirectContent(this.getUserToRooms());
    return this.roomToUser;
  }

  private getUserToRooms(): DirectContent {
    if (!this.userToRooms) this.userToRooms = this.repairSelfChats(this.validated);
    return this.userToRooms;
  }

  /**
   * Rooms listed under the user's own id that have another member belong to
   * that member. The repaired record is written back once per instance, so
   * several devices of the user cannot fight over it.
   */
  private repairSelfChats(content: DirectContent): DirectContent {
    const ownUserId = this.client.getUserId();
    if (!ownUserId || !content[ownUserId]) return content;
    const moves = planSelfChatRepair(content, ownUserId, (roomId) => this.client.getRoom(roomId)?.guessDMUserId());
    if (moves.length === 0) return content;

    console.warn("[DMRoomMap] Invalid m.direct account data detected (self-chats that shouldn't be), patching it up.");
    if (!this.repairWritten && !this.client.isGuest()) {
      this.repairWritten = true;
      const raw = this.client.getAccountData(EventType.Direct)?.getContent();
      this.client.setAccountData(EventType.Direct, applyDirectMovesToRaw(raw, ownUserId, moves) as never).catch((error: unknown) => {
        console.warn('[DMRoomMap] Failed to write the repaired m.direct:', error);
      });
    }
    return applyDirectMoves(content, ownUserId, moves);
  }
}

/** The direct-chat partner of `roomId` according to the shared map, or undefined before it exists. */
export function getDMUserIdForRoom(roomId: string): string | undefined {
  return DMRoomMap.sharedOrUndefined()?.getUserIdForRoomId(roomId);
}
