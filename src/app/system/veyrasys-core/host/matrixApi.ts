// The `matrix` member of the host interface: rooms, messages, state, account
// data and profiles of the signed-in user, each behind its permission.
import { EventType, type MatrixClient, type MatrixEvent, type Room, type RoomMember as SdkRoomMember } from 'matrix-js-sdk';

export interface RoomInfo {
  roomId: string;
  name: string;
  topic?: string;
  avatarUrl?: string;
  memberCount: number;
  isDirect: boolean;
  isEncrypted: boolean;
}

export interface AppRoomMember {
  userId: string;
  displayName: string;
  avatarUrl?: string;
  membership: 'join' | 'invite' | 'leave' | 'ban';
  powerLevel: number;
}

export interface AppTimelineEvent {
  eventId: string;
  type: string;
  content: Record<string, unknown>;
  sender: string;
  timestamp: number;
  roomId: string;
}

export interface AppStateEvent {
  type: string;
  stateKey: string;
  content: Record<string, unknown>;
  sender: string;
}

export interface AppUserProfile {
  userId: string;
  displayName?: string;
  avatarUrl?: string;
}

export interface AppMatrixApi {
  messages: {
    read(roomId: string, limit?: number): Promise<AppTimelineEvent[]>;
    send(roomId: string, content: Record<string, unknown>): Promise<string>;
    sendReaction(roomId: string, eventId: string, key: string): Promise<string>;
  };
  state: {
    get(roomId: string, type: string, stateKey?: string): Promise<AppStateEvent | null>;
    set(roomId: string, type: string, content: Record<string, unknown>, stateKey?: string): Promise<string>;
    getMembers(roomId: string): Promise<AppRoomMember[]>;
  };
  accountData: {
    get(type: string): Promise<Record<string, unknown> | null>;
    set(type: string, content: Record<string, unknown>): Promise<void>;
    getRoom(roomId: string, type: string): Promise<Record<string, unknown> | null>;
    setRoom(roomId: string, type: string, content: Record<string, unknown>): Promise<void>;
  };
  profile: {
    get(userId?: string): Promise<AppUserProfile>;
    setDisplayName(name: string): Promise<void>;
    setAvatarUrl(mxcUrl: string): Promise<void>;
  };
  rooms: {
    list(): Promise<RoomInfo[]>;
    getInfo(roomId: string): Promise<RoomInfo | null>;
    join(roomIdOrAlias: string): Promise<string>;
    leave(roomId: string): Promise<void>;
  };
}

const MEMBERSHIPS = new Set(['join', 'invite', 'leave', 'ban']);

export function roomInfo(room: Room): RoomInfo {
  const state = room.currentState;
  const info: RoomInfo = {
    roomId: room.roomId,
    name: room.name || room.roomId,
    memberCount: room.getJoinedMemberCount(),
    isDirect: room.getDMInviter() !== undefined,
    isEncrypted: !!state.getStateEvents(EventType.RoomEncryption, ''),
  };
  const topic = state.getStateEvents(EventType.RoomTopic, '')?.getContent().topic;
  if (typeof topic === 'string') info.topic = topic;
  const avatar = state.getStateEvents(EventType.RoomAvatar, '')?.getContent().url;
  if (typeof avatar === 'string') info.avatarUrl = avatar;
  return info;
}

export function memberOf(member: SdkRoomMember): AppRoomMember {
  const out: AppRoomMember = {
    userId: member.userId,
    displayName: member.name || member.userId,
    membership: MEMBERSHIPS.has(member.membership ?? '') ? (member.membership as AppRoomMember['membership']) : 'leave',
    powerLevel: member.powerLevel,
  };
  const avatar = member.getMxcAvatarUrl();
  if (avatar) out.avatarUrl = avatar;
  return out;
}

export function timelineEventOf(event: MatrixEvent): AppTimelineEvent {
  return {
    eventId: event.getId() ?? '',
    type: event.getType(),
    content: { ...event.getContent() },
    sender: event.getSender() ?? '',
    timestamp: event.getTs(),
    roomId: event.getRoomId() ?? '',
  };
}

/** `gate(permission)` throws "Permission denied: …" unless the permission is effective. */
export function createMatrixApi(client: MatrixClient, gate: (permission: string) => void): AppMatrixApi {
  const loose = client as unknown as {
    sendEvent(roomId: string, type: string, content: Record<string, unknown>): Promise<{ event_id: string }>;
    sendStateEvent(roomId: string, type: string, content: Record<string, unknown>, stateKey: string): Promise<{ event_id: string }>;
    getAccountData(type: string): MatrixEvent | undefined;
    setAccountData(type: string, content: Record<string, unknown>): Promise<unknown>;
    setRoomAccountData(roomId: string, type: string, content: Record<string, unknown>): Promise<unknown>;
  };
  return {
    messages: {
      async read(roomId, limit = 50) {
        gate('matrix.read.messages');
        const room = client.getRoom(roomId);
        if (!room) return [];
        const count = Math.max(0, Math.min(Math.floor(Number(limit) || 0), 1000));
        await client.paginateEventTimeline(room.getLiveTimeline(), { backwards: true, limit: count }).catch(() => undefined);
        return room.getLiveTimeline().getEvents().slice(-count).map(timelineEventOf);
      },
      async send(roomId, content) {
        gate('matrix.send.messages');
        return (await loose.sendEvent(roomId, EventType.RoomMessage, content)).event_id;
      },
      async sendReaction(roomId, eventId, key) {
        gate('matrix.send.messages');
        const content = { 'm.relates_to': { rel_type: 'm.annotation', event_id: eventId, key } };
        return (await loose.sendEvent(roomId, EventType.Reaction, content)).event_id;
      },
    },
    state: {
      async get(roomId, type, stateKey = '') {
        gate('matrix.read.state');
        const event = client.getRoom(roomId)?.currentState.getStateEvents(type, stateKey);
        if (!event) return null;
        return { type: event.getType(), stateKey: event.getStateKey() ?? '', content: { ...event.getContent() }, sender: event.getSender() ?? '' };
      },
      async set(roomId, type, content, stateKey = '') {
        gate('matrix.write.state');
        return (await loose.sendStateEvent(roomId, type, content, stateKey)).event_id;
      },
      async getMembers(roomId) {
        gate('matrix.read.state');
        return client.getRoom(roomId)?.getJoinedMembers().map(memberOf) ?? [];
      },
    },
    accountData: {
      async get(type) {
        gate('matrix.read.account_data');
        return (loose.getAccountData(type)?.getContent() as Record<string, unknown> | undefined) ?? null;
      },
      async set(type, content) {
        gate('matrix.write.account_data');
        await loose.setAccountData(type, content);
      },
      async getRoom(roomId, type) {
        gate('matrix.read.account_data');
        return (client.getRoom(roomId)?.getAccountData(type)?.getContent() as Record<string, unknown> | undefined) ?? null;
      },
      async setRoom(roomId, type, content) {
        gate('matrix.write.account_data');
        await loose.setRoomAccountData(roomId, type, content);
      },
    },
    profile: {
      async get(userId) {
        gate('matrix.user.profile');
        const id = userId || client.getUserId();
        if (!id) throw new Error('No user ID');
        const info = await client.getProfileInfo(id);
        const profile: AppUserProfile = { userId: id };
        if (typeof info.displayname === 'string') profile.displayName = info.displayname;
        if (typeof info.avatar_url === 'string') profile.avatarUrl = info.avatar_url;
        return profile;
      },
      async setDisplayName(name) {
        gate('matrix.user.profile');
        await client.setDisplayName(String(name));
      },
      async setAvatarUrl(mxcUrl) {
        gate('matrix.user.profile');
        await client.setAvatarUrl(String(mxcUrl));
      },
    },
    rooms: {
      async list() {
        gate('matrix.read.rooms');
        return client.getRooms().map(roomInfo);
      },
      async getInfo(roomId) {
        gate('matrix.read.rooms');
        const room = client.getRoom(roomId);
        return room ? roomInfo(room) : null;
      },
      // Joining and leaving change the user's memberships: they need the state permission.
      async join(roomIdOrAlias) {
        gate('matrix.write.state');
        return (await client.joinRoom(roomIdOrAlias)).roomId;
      },
      async leave(roomId) {
        gate('matrix.write.state');
        await client.leave(roomId);
      },
    },
  };
}
