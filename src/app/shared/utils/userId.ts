// Matrix user ids ("@localpart:server") and the names made from them.

/** Begins with "@" and contains ":". */
export function looksLikeUserId(value: string | null | undefined): boolean {
  return typeof value === 'string' && value.startsWith('@') && value.includes(':');
}

/** The text after "@" up to the first ":" ("@bob:hs" → "bob"; "" for none). */
export function getLocalpart(userId: string | null | undefined): string {
  if (!userId) return '';
  const start = userId.startsWith('@') ? 1 : 0;
  const colon = userId.indexOf(':', start);
  return colon < 0 ? userId.slice(start) : userId.slice(start, colon);
}

/** The server part of a user id ("@bob:example.org" → "example.org"), or undefined. */
export function serverOfUserId(userId: string | null | undefined): string | undefined {
  if (!userId) return undefined;
  const colon = userId.indexOf(':');
  return colon > 0 && colon < userId.length - 1 ? userId.slice(colon + 1) : undefined;
}

/** A name that may be a raw user id, shortened to its localpart. */
export function shortUserName(name: string): string {
  return looksLikeUserId(name) ? getLocalpart(name) : name;
}

const USER_ID_SUFFIX = /\s\(@[^\s()]+:[^\s()]+\)$/;

/** A member name without the " (@user:server)" the client adds to tell equal names apart. */
export function withoutUserIdSuffix(name: string): string {
  return name.replace(USER_ID_SUFFIX, '');
}
