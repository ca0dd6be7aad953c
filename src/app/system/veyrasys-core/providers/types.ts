// Records of the provider store: what providers register and what the call
// slots receive.
import type { ComponentType } from 'react';
import type { IconComponent } from '../../../shared/ui';

export type ExtensionPointId = 'chat_header_actions' | 'incoming_call_overlay' | 'active_call_panel' | 'chat_header_inline';

export interface ProviderRegistration {
  appId: string;
  name: string;
  version: string;
  isActive: boolean;
  extensionPoints: ExtensionPointId[];
  registeredAt: number;
}

export type CallDirection = 'incoming' | 'outgoing';
export type CallState = 'ringing' | 'connecting' | 'connected' | 'ended';

export interface CallInfo {
  roomId: string;
  callId: string;
  direction: CallDirection;
  isVideo: boolean;
  state: CallState;
  remoteUserId?: string;
  remoteDisplayName?: string;
  remoteAvatarUrl?: string;
  startedAt?: number;
  duration?: number;
}

export interface CallHistoryEntry {
  callId: string;
  roomId: string;
  direction: CallDirection;
  isVideo: boolean;
  state: 'completed';
  startedAt: number;
  endedAt: number;
  duration: number;
  remoteUserId?: string;
  remoteDisplayName?: string;
}

export interface VoIPProviderAPI {
  startCall(roomId: string, isVideo: boolean): Promise<string>;
  answerCall(callId: string, withVideo: boolean): Promise<void>;
  endCall(callId: string): Promise<void>;
  toggleMute(callId: string): Promise<boolean>;
  toggleVideo(callId: string): Promise<boolean>;
  toggleScreenshare(callId: string): Promise<boolean>;
  getActiveCalls(): Promise<CallInfo[]>;
  getCallHistory(): Promise<CallHistoryEntry[]>;
}

export interface ChatHeaderAction {
  /** Conventionally the provider id, ":" and the action's name. */
  id: string;
  label: string;
  icon: IconComponent;
  onClick(roomId: string): void;
  priority?: number;
  isAvailable?(roomId: string): boolean;
}

export type ChatHeaderActionsHandler = (roomId: string) => ChatHeaderAction[];

export interface IncomingCallOverlayProps {
  call: CallInfo;
  onAnswer(withVideo: boolean): void;
  onReject(): void;
}

export interface ActiveCallPanelProps {
  call: CallInfo;
  onEndCall(): void;
  onToggleMute(): void;
  onToggleVideo(): void;
  onToggleScreenshare(): void;
  isMuted: boolean;
  isVideoOff: boolean;
  isScreensharing: boolean;
}

export type InlinePanelPosition = 'before_search' | 'after_search' | 'before_info' | 'after_info';

export interface ChatHeaderInlineRegistration {
  id: string;
  title: string;
  /** An icon name of the client's icon set. */
  icon: string;
  position: InlinePanelPosition;
  priority?: number;
  /** "compact" opens inside the chat area; anything else as an inline panel over the main area. */
  displayMode?: string;
  isAvailable?(roomId: string): boolean;
  /** Filled in by the store when listing. */
  appId?: string;
}

export interface NavigationMenuItemRegistration {
  id: string;
  title: string;
  icon: string;
  appId: string;
  order?: number;
  badge?: number;
}

export type IncomingCallOverlayComponent = ComponentType<IncomingCallOverlayProps>;
export type ActiveCallPanelComponent = ComponentType<ActiveCallPanelProps>;
