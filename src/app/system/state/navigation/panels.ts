import type { InlinePanelProps, InlinePanelType } from './types';

/** A translation key with the English text to fall back on. */
export interface TitleText {
  key: string;
  fallback: string;
}

export interface PanelTitleContext {
  /** The panel's room is an effective direct chat. */
  isDirectChat?: boolean;
  /** A provider panel's own registered title. */
  providerTitle?: string;
}

export const UNKNOWN_PANEL_TITLE: TitleText = { key: 'panels.panel', fallback: 'Panel' };
export const PANEL_NOT_IMPLEMENTED: TitleText = { key: 'panels.not_implemented', fallback: 'Panel "{{panel}}" is not implemented yet.' };
export const ROOM_NOT_FOUND: TitleText = { key: 'invite.room_not_found', fallback: 'Room not found' };

/** Panels whose body needs the client to know their `roomId`. */
export const ROOM_BOUND_PANELS: ReadonlySet<InlinePanelType> = new Set(['room-info', 'room-settings', 'auto-delete']);

/** The header title of an inline panel. A provider title is shown as given (it is the app's own text). */
export function inlinePanelTitle(type: string, props: InlinePanelProps, ctx: PanelTitleContext = {}): TitleText {
  switch (type) {
    case 'create-room':
      if (props.roomType === 'dm') return { key: 'panels.new_message', fallback: 'New Message' };
      if (props.roomType === 'public') return { key: 'panels.new_public_group', fallback: 'New Public Group' };
      return { key: 'panels.new_group', fallback: 'New Group' };
    case 'invite-user':
      return { key: 'panels.invite_user', fallback: 'Invite User' };
    case 'user-profile':
      return { key: 'panels.user_profile', fallback: 'User Profile' };
    case 'room-info':
      return ctx.isDirectChat ? { key: 'panels.chat_info', fallback: 'Chat Info' } : { key: 'panels.group_info', fallback: 'Group Info' };
    case 'room-settings':
      return ctx.isDirectChat ? { key: 'settings.chat_title', fallback: 'Chat Settings' } : { key: 'settings.group_title', fallback: 'Group Settings' };
    case 'auto-delete':
      return { key: 'auto_delete.title', fallback: 'Auto-delete Messages' };
    case 'create-folder':
      return { key: 'panels.create_folder', fallback: 'Create Folder' };
    case 'edit-folder':
      return { key: 'panels.edit_folder', fallback: 'Edit Folder' };
    case 'secret-storage-prompt':
      return { key: 'panels.secret_storage', fallback: 'Secret Storage' };
    case 'device-verification-setup':
      return { key: 'panels.device_verification', fallback: 'Device Verification' };
    case 'veyrasys-provider':
      return ctx.providerTitle ? { key: '', fallback: ctx.providerTitle } : { key: 'panels.provider_panel', fallback: 'Provider Panel' };
    default:
      return UNKNOWN_PANEL_TITLE;
  }
}
