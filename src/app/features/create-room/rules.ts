// The request that creates a group or a public group.
import { Preset, Visibility, type ICreateRoomOpts } from 'matrix-js-sdk';

export type GroupKind = 'group' | 'public';

export const MEGOLM_ALGORITHM = 'm.megolm.v1.aes-sha2';

/**
 * A private group is invite-only and encrypted from the start; a public one
 * is listed in the directory and not encrypted. An empty description sends
 * no topic.
 */
export function groupCreationRequest(kind: GroupKind, name: string, description: string): ICreateRoomOpts {
  const topic = description.trim();
  const request: ICreateRoomOpts = {
    name: name.trim(),
    preset: kind === 'public' ? Preset.PublicChat : Preset.PrivateChat,
    visibility: kind === 'public' ? Visibility.Public : Visibility.Private,
  };
  if (topic !== '') request.topic = topic;
  if (kind === 'group') request.initial_state = [{ type: 'm.room.encryption', state_key: '', content: { algorithm: MEGOLM_ALGORITHM } }];
  return request;
}
