// An app's key-value storage in the web view's persistent storage. Each app's
// keys live under "veyrasys.<app id>:"; ids cannot contain ":", so one app's
// prefix is never the start of another's (an app "a.b" cannot reach "a.b.c").
import { VEYRASYS_CONFIG } from '../config';

export const STORAGE_QUOTA_ERROR = 'Storage quota exceeded';

export const appStoragePrefix = (appId: string) => `veyrasys.${encodeURIComponent(appId)}:`;

type KeyValueStorage = Pick<Storage, 'getItem' | 'setItem' | 'removeItem' | 'key' | 'length'>;

export interface AppKeyValueStorage {
  get(key: string): string | null;
  set(key: string, value: string): void;
  remove(key: string): void;
  clear(): void;
  keys(): string[];
  size(): number;
}

function fullKeys(storage: KeyValueStorage, prefix: string): string[] {
  const out: string[] = [];
  for (let i = 0; i < storage.length; i++) {
    const key = storage.key(i);
    if (key !== null && key.startsWith(prefix)) out.push(key);
  }
  return out;
}

const entrySize = (fullKey: string, value: string) => 2 * (fullKey.length + value.length);

export function createAppKeyValueStorage(appId: string, storage: KeyValueStorage = localStorage, quota = VEYRASYS_CONFIG.STORAGE_QUOTA_BYTES): AppKeyValueStorage {
  const prefix = appStoragePrefix(appId);
  const size = () => fullKeys(storage, prefix).reduce((sum, k) => sum + entrySize(k, storage.getItem(k) ?? ''), 0);
  return {
    get: (key) => storage.getItem(prefix + key),
    set(key, value) {
      const fullKey = prefix + key;
      const text = String(value);
      const current = storage.getItem(fullKey);
      const projected = size() - (current === null ? 0 : entrySize(fullKey, current)) + entrySize(fullKey, text);
      if (projected > quota) throw new Error(STORAGE_QUOTA_ERROR);
      try {
        storage.setItem(fullKey, text);
      } catch {
        // The web view's own limit: the old value stays.
        throw new Error(STORAGE_QUOTA_ERROR);
      }
    },
    remove: (key) => storage.removeItem(prefix + key),
    clear: () => fullKeys(storage, prefix).forEach((k) => storage.removeItem(k)),
    keys: () => fullKeys(storage, prefix).map((k) => k.slice(prefix.length)),
    size,
  };
}
