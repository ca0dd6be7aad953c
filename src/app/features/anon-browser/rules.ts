// Pure rules of the anonymous browser: the address bar, the service's
// replies and stream messages, and input mapped onto the remote viewport.
import { isRecord } from '../../shared/utils/values';
import { DEFAULT_VIEWPORT, SEARCH_ENGINE } from './config';

export type SessionStatus = 'idle' | 'creating' | 'live' | 'error' | 'closed';

export interface BrowserSession {
  sessionId: string;
  streamPath: string;
  country: string;
}

export interface Size {
  width: number;
  height: number;
}

// -- address bar ---------------------------------------------------------------------

export function searchAddress(text: string, engine = SEARCH_ENGINE): string {
  return `${engine.queryUrl}?${engine.queryKey}=${encodeURIComponent(text)}`;
}

/**
 * What the address bar's text means: nothing for empty text; an http(s)
 * address or "about:blank" as it is; text without spaces that has a full
 * stop gets "https://"; anything else is a search.
 */
export function addressFromInput(raw: string, engine = SEARCH_ENGINE): string | null {
  const text = raw.trim();
  if (text === '') return null;
  if (/^https?:\/\//i.test(text) || text === 'about:blank') return text;
  if (!/\s/.test(text) && text.includes('.')) return `https://${text}`;
  return searchAddress(text, engine);
}

/** After a country change the new session opens the bar's address, else the remote page's, else the start page. */
export function restartAddress(barText: string, currentUrl: string | null, engine = SEARCH_ENGINE): string {
  return addressFromInput(barText, engine) ?? (currentUrl || engine.startPage);
}

// -- the service -------------------------------------------------------------------

/** The streaming origin: the service's origin with "http" at its start turned into "ws". */
export function streamOrigin(serviceUrl: string): string {
  return serviceUrl.replace(/^http/i, 'ws');
}

const LOOPBACK = new Set(['127.0.0.1', 'localhost', '[::1]', '::1']);

/**
 * Whether the service may be sent the user's access token: only over https,
 * or to this machine itself. The contract needs the Matrix token as Bearer.
 */
export function mayCarryToken(serviceUrl: string): boolean {
  try {
    const url = new URL(serviceUrl);
    return url.protocol === 'https:' || (url.protocol === 'http:' && LOOPBACK.has(url.hostname));
  } catch {
    return false;
  }
}

/** A path on the streaming origin: starts with one "/" and holds no spaces or control characters. */
function isStreamPath(value: unknown): value is string {
  return typeof value === 'string' && /^\/(?!\/)[^\s\u0000-\u001f\u007f\\]*$/.test(value) && value.length <= 2048;
}

export function parseSessionReply(reply: unknown): BrowserSession | null {
  if (!isRecord(reply)) return null;
  const { session_id: sessionId, stream_path: streamPath, country } = reply;
  if (typeof sessionId !== 'string' || sessionId === '' || sessionId.length > 256 || !isStreamPath(streamPath)) return null;
  return { sessionId, streamPath, country: typeof country === 'string' ? country.slice(0, 16) : '' };
}

/** The pool's country codes, each once; a missing list is empty. */
export function parseCountries(reply: unknown): string[] {
  if (!isRecord(reply) || !Array.isArray(reply.countries)) return [];
  const out: string[] = [];
  for (const code of reply.countries) {
    if (typeof code !== 'string' || !/^[A-Za-z][A-Za-z-]{0,9}$/.test(code)) continue;
    const lower = code.toLowerCase();
    if (!out.includes(lower)) out.push(lower);
  }
  return out;
}

export type StreamMessage = { type: 'frame'; data: string } | { type: 'nav'; url?: string; loading?: boolean };

/** One message of the stream; anything that is not a known JSON message is null. */
export function parseStreamMessage(text: unknown): StreamMessage | null {
  if (typeof text !== 'string') return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isRecord(value)) return null;
  if (value.type === 'frame') return typeof value.data === 'string' && value.data !== '' ? { type: 'frame', data: value.data } : null;
  if (value.type === 'nav') {
    const message: StreamMessage = { type: 'nav' };
    if (typeof value.url === 'string') message.url = value.url;
    if (typeof value.loading === 'boolean') message.loading = value.loading;
    return message;
  }
  return null;
}

// -- input -------------------------------------------------------------------------

/** The stage's size in whole pixels; the render node's default when the stage has (almost) none. */
export function initialViewport(width: number, height: number): Size {
  const w = Math.floor(width);
  const h = Math.floor(height);
  return w < 2 || h < 2 ? { ...DEFAULT_VIEWPORT } : { width: w, height: h };
}

/** A point on the shown image in viewport pixels; 0, 0 when the image has no size. */
export function toViewport(x: number, y: number, displayed: Size, viewport: Size): { x: number; y: number } {
  if (displayed.width <= 0 || displayed.height <= 0) return { x: 0, y: 0 };
  return { x: Math.round((x * viewport.width) / displayed.width), y: Math.round((y * viewport.height) / displayed.height) };
}

export type MouseButtonName = 'left' | 'middle' | 'right';

export function buttonName(button: number): MouseButtonName | null {
  return button === 0 ? 'left' : button === 1 ? 'middle' : button === 2 ? 'right' : null;
}

/** Alt 1, Ctrl 2, Meta 4, Shift 8. */
export function modifierMask(e: { altKey: boolean; ctrlKey: boolean; metaKey: boolean; shiftKey: boolean }): number {
  return (e.altKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.metaKey ? 4 : 0) | (e.shiftKey ? 8 : 0);
}

export interface KeyMessage {
  type: 'key';
  action: 'down' | 'up';
  key: string;
  code: string;
  text?: string;
  modifiers: number;
}

/** A key message; key-down of a one-character key carries that character as `text`. */
export function keyMessage(action: 'down' | 'up', e: { key: string; code: string; altKey: boolean; ctrlKey: boolean; metaKey: boolean; shiftKey: boolean }): KeyMessage {
  const message: KeyMessage = { type: 'key', action, key: e.key, code: e.code, modifiers: modifierMask(e) };
  if (action === 'down' && [...e.key].length === 1) message.text = e.key;
  return message;
}
