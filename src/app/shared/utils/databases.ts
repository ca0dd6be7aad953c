// Deleting the origin's local object databases.

export type DeletionOutcome = 'deleted' | 'failed' | 'blocked';

/**
 * Deletes one database and finishes on success, error or block: a deletion
 * blocked by a connection still open elsewhere completes once that
 * connection closes (at the latest when its page unloads).
 */
export function deleteDatabase(name: string, idb: IDBFactory = globalThis.indexedDB): Promise<DeletionOutcome> {
  return new Promise((resolve) => {
    let request: IDBOpenDBRequest;
    try {
      request = idb.deleteDatabase(name);
    } catch {
      resolve('failed');
      return;
    }
    request.onsuccess = () => resolve('deleted');
    request.onerror = () => resolve('failed');
    request.onblocked = () => resolve('blocked');
  });
}

/** Names of every database of the origin, when the web view can list them. */
export async function listDatabases(idb: IDBFactory = globalThis.indexedDB): Promise<string[]> {
  if (!idb || typeof idb.databases !== 'function') return [];
  const infos = await idb.databases();
  return infos.map((info) => info.name).filter((name): name is string => typeof name === 'string' && name !== '');
}
