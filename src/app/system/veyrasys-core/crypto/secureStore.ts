// An app's secrets, kept in the client's encrypted secure storage under
// "veyrasys.secure.<app id>:<key>". Items of older releases, written in plain
// storage as "veyrasys.secure.<app id>.<key>", are moved over on first read.
import * as secureStorage from '../../session/secureStorage';
import { isRecord } from '../../../shared/utils/values';

export const SECURE_ITEM_PREFIX = 'veyrasys.secure.';

export const secureItemPrefix = (appId: string) => `${SECURE_ITEM_PREFIX}${encodeURIComponent(appId)}:`;
export const legacyItemName = (appId: string, key: string) => `${SECURE_ITEM_PREFIX}${appId}.${key}`;

export interface SecurePayload {
  value: string;
  storedAt: number;
  expiresAt?: number;
}

export interface AppSecureStore {
  get(key: string): Promise<string | null>;
  set(key: string, value: string, expiresIn?: number): Promise<void>;
  remove(key: string): Promise<void>;
  clear(): Promise<void>;
}

export interface SecureStoreDeps {
  secure: Pick<typeof secureStorage, 'getSecureItem' | 'setSecureItem' | 'removeSecureItem' | 'removeSecureItemsByPrefix'>;
  plain: Pick<Storage, 'getItem' | 'removeItem' | 'key' | 'length'>;
  now(): number;
  /** Ids of the installed apps: a legacy name belongs to the longest id it starts with. */
  installedIds(): readonly string[];
}

export function parsePayload(text: string): SecurePayload | null {
  try {
    const raw: unknown = JSON.parse(text);
    if (!isRecord(raw) || typeof raw.value !== 'string') return null;
    const payload: SecurePayload = { value: raw.value, storedAt: typeof raw.storedAt === 'number' ? raw.storedAt : 0 };
    if (typeof raw.expiresAt === 'number' && Number.isFinite(raw.expiresAt)) payload.expiresAt = raw.expiresAt;
    return payload;
  } catch {
    return null;
  }
}

const expired = (payload: SecurePayload, now: number) => payload.expiresAt !== undefined && now > payload.expiresAt;

/**
 * Whether a legacy plain name belongs to `appId`: it starts with the app's
 * legacy prefix and with no longer installed id's (the old names of "a.b" and
 * "a.b.c" overlap; the longer id wins).
 */
export function ownsLegacyName(appId: string, name: string, installedIds: readonly string[]): boolean {
  const mine = `${SECURE_ITEM_PREFIX}${appId}.`;
  if (!name.startsWith(mine)) return false;
  return !installedIds.some((other) => other.length > appId.length && other.startsWith(`${appId}.`) && name.startsWith(`${SECURE_ITEM_PREFIX}${other}.`));
}

export function createAppSecureStore(appId: string, deps: Partial<SecureStoreDeps> = {}): AppSecureStore {
  const secure = deps.secure ?? secureStorage;
  const plainStorage = () => deps.plain ?? localStorage;
  const now = deps.now ?? Date.now;
  const installedIds = deps.installedIds ?? (() => []);
  const itemName = (key: string) => secureItemPrefix(appId) + key;

  const legacyName = (key: string) => {
    const name = legacyItemName(appId, key);
    return ownsLegacyName(appId, name, installedIds()) ? name : null;
  };

  return {
    async set(key, value, expiresIn) {
      const stamp = now();
      const payload: SecurePayload = { value: String(value), storedAt: stamp };
      if (expiresIn) payload.expiresAt = stamp + Number(expiresIn) * 1000;
      await secure.setSecureItem(itemName(key), JSON.stringify(payload));
      const legacy = legacyName(key);
      if (legacy) plainStorage().removeItem(legacy);
    },
    async get(key) {
      const name = itemName(key);
      const stored = await secure.getSecureItem(name);
      if (stored !== null) {
        const payload = parsePayload(stored);
        if (!payload || expired(payload, now())) {
          await secure.removeSecureItem(name);
          return null;
        }
        return payload.value;
      }
      const legacy = legacyName(key);
      const old = legacy ? plainStorage().getItem(legacy) : null;
      if (legacy === null || old === null) return null;
      const payload = parsePayload(old);
      if (!payload || expired(payload, now())) {
        plainStorage().removeItem(legacy);
        return null;
      }
      await secure.setSecureItem(name, old);
      plainStorage().removeItem(legacy);
      return payload.value;
    },
    async remove(key) {
      await secure.removeSecureItem(itemName(key));
      const legacy = legacyName(key);
      if (legacy) plainStorage().removeItem(legacy);
    },
    async clear() {
      secure.removeSecureItemsByPrefix(secureItemPrefix(appId));
      const plain = plainStorage();
      const names: string[] = [];
      for (let i = 0; i < plain.length; i++) {
        const name = plain.key(i);
        if (name !== null && ownsLegacyName(appId, name, installedIds())) names.push(name);
      }
      for (const name of names) plain.removeItem(name);
    },
  };
}
