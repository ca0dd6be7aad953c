// A room's notification type and mute state, read from the user's push rules.
// Current Matrix clients mute with an empty action list instead of the
// deprecated "dont_notify"; both count as "does not notify". We still write
// "dont_notify" ourselves, which every server and client understands.

export enum RoomNotificationType {
  Default = 'Default',
  AllMessages = 'AllMessages',
  MentionsAndKeywords = 'MentionsAndKeywords',
  Mute = 'Mute',
}

export interface PushRuleLike {
  rule_id: string;
  actions?: unknown[];
  conditions?: { kind?: string; key?: string; pattern?: string }[];
  enabled?: boolean;
}

/** Just the parts of `m.push_rules` these rules read. */
export interface PushRulesLike {
  global?: {
    override?: PushRuleLike[];
    room?: PushRuleLike[];
  };
}

export const MUTE_ACTION = 'dont_notify';

/** Actions that never notify: the legacy "dont_notify", or none at all. */
export function isNoNotifyActions(actions: unknown[] | undefined): boolean {
  return !actions || actions.length === 0 || actions[0] === MUTE_ACTION;
}

function rulesOf(list: unknown): PushRuleLike[] {
  return Array.isArray(list) ? list.filter((r): r is PushRuleLike => !!r && typeof r === 'object' && typeof (r as PushRuleLike).rule_id === 'string') : [];
}

export function findRoomRule(roomId: string, rules: PushRulesLike | null | undefined): PushRuleLike | undefined {
  return rulesOf(rules?.global?.room).find((r) => r.rule_id === roomId);
}

/** An override rule that mutes exactly this room (as other clients write it). */
export function findOverrideMuteRule(roomId: string, rules: PushRulesLike | null | undefined): PushRuleLike | undefined {
  return rulesOf(rules?.global?.override).find(
    (r) => r.rule_id === roomId && isNoNotifyActions(r.actions) && r.conditions?.[0]?.kind === 'event_match' && r.enabled !== false,
  );
}

export function getRoomNotificationType(roomId: string, rules: PushRulesLike | null | undefined): RoomNotificationType {
  const roomRule = findRoomRule(roomId, rules);
  if (roomRule) return roomRule.actions?.[0] === 'notify' ? RoomNotificationType.AllMessages : RoomNotificationType.MentionsAndKeywords;
  if (findOverrideMuteRule(roomId, rules)) return RoomNotificationType.Mute;
  return RoomNotificationType.Default;
}

/** The row's muted mark and the "Mute"/"Unmute" label. */
export function isRoomMuted(roomId: string, rules: PushRulesLike | null | undefined): boolean {
  const roomRule = findRoomRule(roomId, rules);
  if (roomRule && isNoNotifyActions(roomRule.actions)) return true;
  return !!findOverrideMuteRule(roomId, rules);
}

export type PushRuleChange =
  | { op: 'delete'; kind: 'room' | 'override'; ruleId: string }
  | { op: 'add'; kind: 'room'; ruleId: string; body: { actions: string[]; conditions: { kind: string; key: string; pattern: string }[] } };

/** The rule we write to mute a room. */
export function roomMuteRule(roomId: string): Extract<PushRuleChange, { op: 'add' }> {
  return {
    op: 'add',
    kind: 'room',
    ruleId: roomId,
    body: { actions: [MUTE_ACTION], conditions: [{ kind: 'event_match', key: 'room_id', pattern: roomId }] },
  };
}

/**
 * The context menu's mute toggle: any room rule for the room is deleted (and
 * an override mute written by another client, so "Unmute" really unmutes);
 * otherwise a room rule with "dont_notify" is added.
 */
export function planMuteToggle(roomId: string, rules: PushRulesLike | null | undefined): PushRuleChange[] {
  const changes: PushRuleChange[] = [];
  if (findRoomRule(roomId, rules)) changes.push({ op: 'delete', kind: 'room', ruleId: roomId });
  if (findOverrideMuteRule(roomId, rules)) changes.push({ op: 'delete', kind: 'override', ruleId: roomId });
  return changes.length > 0 ? changes : [roomMuteRule(roomId)];
}

/** Archiving mutes a room that has no room rule yet. */
export function planArchiveMute(roomId: string, rules: PushRulesLike | null | undefined): PushRuleChange[] {
  return findRoomRule(roomId, rules) ? [] : [roomMuteRule(roomId)];
}
