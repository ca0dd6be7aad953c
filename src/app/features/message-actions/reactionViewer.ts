// The reaction viewer's tabs: one per reaction key in the map's order (order
// of first appearance), each with its count.

export interface ReactionTab {
  key: string;
  count: number;
  userIds: readonly string[];
}

export function reactionTabs(byKey: ReadonlyMap<string, ReadonlySet<string>> | undefined): ReactionTab[] {
  if (!byKey) return [];
  return [...byKey].map(([key, users]) => ({ key, count: users.size, userIds: [...users] }));
}

/** The tab shown first: the double-clicked key when the event has it, else the first. */
export function initialReactionKey(tabs: readonly ReactionTab[], requested: string | undefined): string | undefined {
  if (requested !== undefined && tabs.some((tab) => tab.key === requested)) return requested;
  return tabs[0]?.key;
}
