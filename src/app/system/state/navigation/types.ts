export const CONTROL_SECTIONS = ['chats', 'groups', 'folders', 'apps', 'settings', 'profile'] as const;
export type ControlSection = (typeof CONTROL_SECTIONS)[number];

export const INLINE_PANEL_TYPES = [
  'create-room',
  'invite-user',
  'user-profile',
  'room-info',
  'room-settings',
  'auto-delete',
  'create-folder',
  'edit-folder',
  'secret-storage-prompt',
  'device-verification-setup',
  'veyrasys-provider',
] as const;
export type InlinePanelType = (typeof INLINE_PANEL_TYPES)[number];

/** The arguments each panel takes; callbacks are never persisted nor put in history. */
export interface InlinePanelArgs {
  'create-room': { roomType: 'dm' | 'group' | 'public'; onCreated?: (roomId: string) => void };
  'invite-user': { roomId: string };
  'user-profile': { userId: string; roomId?: string; onStartDM?: () => void };
  'room-info': { roomId: string };
  'room-settings': { roomId: string };
  'auto-delete': { roomId: string };
  'create-folder': { parentId: string | null; onCreated?: (folderId: string) => void };
  'edit-folder': { folderId: string; mode: 'rename' | 'style' | 'both' };
  'secret-storage-prompt': { initialMode: 'setup' | 'restore' };
  'device-verification-setup': Record<string, never>;
  'veyrasys-provider': { appId: string; panelId: string; roomId?: string };
}

export type InlinePanelProps = Record<string, unknown>;

export interface PanelStackEntry {
  type: InlinePanelType;
  props: InlinePanelProps;
}

/** What one browser-history entry records. */
export interface HistoryState {
  type: 'nav';
  activeSection: ControlSection;
  selectedRoomId: string | null;
  selectedSettingsSection: string | null;
  inlinePanel: InlinePanelType | null;
  /** The panel's plain arguments (ids, modes); callbacks are left out. */
  inlinePanelProps?: Record<string, string | number | boolean | null>;
}

export interface NavigationState {
  activeSection: ControlSection;
  selectedRoomId: string | null;
  selectedSettingsSection: string | null;
  inlinePanel: InlinePanelType | null;
  inlinePanelProps: InlinePanelProps;
  panelStack: PanelStackEntry[];
  _isRestoringFromHistory: boolean;
  /** The selected room once it has drawn; only such a room is restored after a restart. */
  _drawnRoomId: string | null;
}

export interface NavigationActions {
  setActiveSection(section: ControlSection): void;
  selectRoom(roomId: string | null): void;
  openInlinePanel<T extends InlinePanelType>(type: T | null, props?: InlinePanelArgs[T] | InlinePanelProps): void;
  pushPanel<T extends InlinePanelType>(type: T, props?: InlinePanelArgs[T] | InlinePanelProps): void;
  goBackPanel(): void;
  closeInlinePanel(): void;
  /** Installs the history listener once per process; returns its remover (a no-op for a second call). */
  initBrowserHistoryListener(): () => void;
  /** The chat area drew this room: from now on it is the room to restore. */
  markRoomDrawn(roomId: string): void;
  /** The messenger crashed: the next start opens the room list, not the room that may have caused it. */
  forgetRoomAfterCrash(): void;
}

export type NavigationStore = NavigationState & NavigationActions;

export const NAVIGATION_DEFAULTS: Readonly<NavigationState> = Object.freeze({
  activeSection: 'chats',
  selectedRoomId: null,
  selectedSettingsSection: null,
  inlinePanel: null,
  inlinePanelProps: {},
  panelStack: [],
  _isRestoringFromHistory: false,
  _drawnRoomId: null,
});

export function isControlSection(value: unknown): value is ControlSection {
  return typeof value === 'string' && (CONTROL_SECTIONS as readonly string[]).includes(value);
}

export function isInlinePanelType(value: unknown): value is InlinePanelType {
  return typeof value === 'string' && (INLINE_PANEL_TYPES as readonly string[]).includes(value);
}
