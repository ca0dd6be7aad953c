// Can this browser keep the session? The client stores its key and sync
// state in IndexedDB and cannot run without it.

export const INDEXEDDB_DOCS_URL = 'https://developer.mozilla.org/en-US/docs/Web/API/IndexedDB_API';

function deleteQuietly(idb: IDBFactory, name: string): void {
  try {
    idb.deleteDatabase(name);
  } catch {
    /* nothing to clean up */
  }
}

export function checkIndexedDBSupport(idb: IDBFactory | undefined = globalThis.indexedDB): Promise<boolean> {
  const name = `checkIndexedDBSupport-${Date.now()}`;
  return new Promise((resolve) => {
    if (!idb) {
      resolve(false);
      return;
    }
    try {
      const open = idb.open(name);
      open.onsuccess = () => {
        open.result.close();
        deleteQuietly(idb, name);
        resolve(true);
      };
      open.onerror = () => {
        deleteQuietly(idb, name);
        resolve(false);
      };
    } catch {
      deleteQuietly(idb, name);
      resolve(false);
    }
  });
}
