// Event ids known to be redacted, kept across restarts: the homeserver may
// send the old payload of a deleted encrypted message again on a later sync.

export const TOMBSTONES_STORAGE_KEY = 'io.veyra.redactedEventIds';
export const TOMBSTONES_SAVED_LIMIT = 500;

export type KeyValueStorage = Pick<Storage, 'getItem' | 'setItem'>;

/** The stored list, newest last; anything unreadable counts as empty. */
export function parseTombstones(raw: string | null): string[] {
  if (!raw) return [];
  try {
    const parsed: unknown = JSON.parse(raw);
    return Array.isArray(parsed) ? parsed.filter((id): id is string => typeof id === 'string') : [];
  } catch {
    return [];
  }
}

/** What gets saved: the newest `limit` ids. */
export function tombstonesToSave(ids: Iterable<string>, limit = TOMBSTONES_SAVED_LIMIT): string[] {
  const all = [...ids];
  return all.slice(Math.max(0, all.length - limit));
}

export class TombstoneSet {
  /** Insertion-ordered; re-adding an id moves it to the newest end. */
  private readonly ids = new Set<string>();

  constructor(private readonly storage: KeyValueStorage | undefined) {
    try {
      for (const id of parseTombstones(storage?.getItem(TOMBSTONES_STORAGE_KEY) ?? null)) this.ids.add(id);
    } catch (error) {
      console.warn('[RedactionRecovery] Could not read the redacted event ids:', error);
    }
  }

  has(eventId: string): boolean {
    return this.ids.has(eventId);
  }

  add(eventId: string): void {
    this.addAll([eventId]);
  }

  addAll(eventIds: Iterable<string>): void {
    let added = false;
    for (const id of eventIds) {
      this.ids.delete(id);
      this.ids.add(id);
      added = true;
    }
    if (added) this.save();
  }

  get size(): number {
    return this.ids.size;
  }

  private save(): void {
    if (!this.storage) return;
    try {
      this.storage.setItem(TOMBSTONES_STORAGE_KEY, JSON.stringify(tombstonesToSave(this.ids)));
    } catch (error) {
      // Quota or privacy mode: the ids stay known for this page.
      console.warn('[RedactionRecovery] Could not save the redacted event ids:', error);
    }
  }
}
