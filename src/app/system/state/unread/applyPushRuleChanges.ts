import { PushRuleKind, type IPushRule, type MatrixClient } from 'matrix-js-sdk';
import type { PushRuleChange } from './notificationType';

/** Applies planned push-rule changes (mute, unmute, archive mute) in order. */
export async function applyPushRuleChanges(client: MatrixClient, changes: readonly PushRuleChange[]): Promise<void> {
  for (const change of changes) {
    const kind = change.kind === 'room' ? PushRuleKind.RoomSpecific : PushRuleKind.Override;
    if (change.op === 'delete') await client.deletePushRule('global', kind, change.ruleId);
    // The planned body is plain JSON of the push-rule format.
    else await client.addPushRule('global', kind, change.ruleId, change.body as Pick<IPushRule, 'actions' | 'conditions'>);
  }
}
