// Finds links in message text. Addresses count only when written with an
// explicit scheme ("https://…"), so a bare "example.org" stays text; e-mail
// addresses become mailto links.
import { find, registerCustomProtocol } from 'linkifyjs';

export type LinkSegment = { type: 'text'; text: string } | { type: 'link'; text: string; href: string };

/** Schemes a detected address may carry to become a link. */
export const LINK_SCHEMES: readonly string[] = ['https', 'http', 'ftp', 'mailto', 'magnet'];

let protocolsRegistered = false;

function ensureProtocols(): void {
  if (protocolsRegistered) return;
  protocolsRegistered = true;
  // "magnet:?xt=…" has no slashes; the detector only knows it once told.
  try {
    registerCustomProtocol('magnet', true);
  } catch {
    // Another module already initialised the detector; magnet links then
    // stay text, which is harmless.
  }
}

function hasAllowedScheme(value: string): boolean {
  const m = /^([a-z][a-z0-9+.-]*):/i.exec(value);
  return m !== null && LINK_SCHEMES.includes(m[1].toLowerCase());
}

// Every link kept here starts with one of the schemes and its ":", or is an
// e-mail address: an "@" between two characters that are not spaces.
const SCHEME_START = new RegExp(`(?:${LINK_SCHEMES.join('|')}):`, 'i');
const ADDRESS_AT = /\S@\S/;

/**
 * Whether `text` may hold a link this module keeps. Text that cannot never
 * wakes the detector, whose tables take some 2 MiB of heap once built:
 * mentions ("@alice:example.org"), times and "note: …" leave it asleep.
 */
export function mayHoldLink(text: string): boolean {
  return SCHEME_START.test(text) || ADDRESS_AT.test(text);
}

/** Splits `text` into plain stretches and links, in order. */
export function detectLinks(text: string): LinkSegment[] {
  if (text === '') return [];
  if (!mayHoldLink(text)) return [{ type: 'text', text }];
  ensureProtocols();
  const out: LinkSegment[] = [];
  let pos = 0;
  for (const match of find(text)) {
    let href: string | undefined;
    if (match.type === 'email') href = match.href;
    else if (match.type === 'url' && hasAllowedScheme(match.value)) href = match.value;
    if (href === undefined) continue;
    if (match.start > pos) out.push({ type: 'text', text: text.slice(pos, match.start) });
    out.push({ type: 'link', text: match.value, href });
    pos = match.end;
  }
  if (pos < text.length) out.push({ type: 'text', text: text.slice(pos) });
  return out;
}
