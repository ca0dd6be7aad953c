// Recently used emoji, kept in account data under the type other Matrix
// clients share: a list of (emoji, use count) pairs, the last used first, at
// most 100 entries.
import { ClientEvent, type MatrixClient, type MatrixEvent } from 'matrix-js-sdk';
import { useEffect, useState } from 'react';
import { isRecord } from '../../shared/utils/values';
import type { EmojiIndex, IEmoji } from './emojiData';

export const RECENT_EMOJI_TYPE = 'io.element.recent_emoji';
export const MAX_RECENT_EMOJI = 100;
/** How many the board's "Recent" group shows. */
export const BOARD_RECENT_EMOJI = 21;

export type RecentEntry = readonly [emoji: string, count: number];

/** The stored list, every entry checked; bad entries are skipped. */
export function parseRecentEmoji(content: unknown): RecentEntry[] {
  const list = isRecord(content) ? content.recent_emoji : undefined;
  if (!Array.isArray(list)) return [];
  const out: RecentEntry[] = [];
  const seen = new Set<string>();
  for (const entry of list) {
    if (!Array.isArray(entry) || entry.length < 2) continue;
    const [emoji, count] = entry;
    if (typeof emoji !== 'string' || emoji === '' || emoji.length > 64 || seen.has(emoji)) continue;
    if (typeof count !== 'number' || !Number.isFinite(count) || count < 0) continue;
    seen.add(emoji);
    out.push([emoji, Math.floor(count)]);
  }
  return out;
}

/** The list after one more use of `emoji`: moved (or added) first with its count raised by one, cut to 100. */
export function withRecentEmoji(list: readonly RecentEntry[], emoji: string): RecentEntry[] {
  const current = list.find(([e]) => e === emoji);
  const rest = list.filter(([e]) => e !== emoji);
  return [[emoji, (current?.[1] ?? 0) + 1] as const, ...rest].slice(0, MAX_RECENT_EMOJI);
}

/** The most used first (ties keep their order), at most `limit`, only emoji the index knows. */
export function topRecentEmoji(list: readonly RecentEntry[], limit: number, index: EmojiIndex): IEmoji[] {
  const ranked = list.map((entry, i) => ({ entry, i })).sort((a, b) => b.entry[1] - a.entry[1] || a.i - b.i);
  const out: IEmoji[] = [];
  for (const { entry } of ranked) {
    if (out.length >= limit) break;
    const emoji = index.byUnicode.get(entry[0]);
    if (emoji) out.push(emoji);
  }
  return out;
}

// The list last written is the newest truth from the write until the
// server's copy comes back through sync (a quick second pick must not start
// from the copy before the first).
let pendingList: RecentEntry[] | null = null;
let pendingWrites = 0;
let echoWatch: { client: MatrixClient; stop: () => void } | null = null;

function watchEcho(client: MatrixClient): void {
  if (echoWatch?.client === client) return;
  echoWatch?.stop();
  const onData = (event: MatrixEvent) => {
    if (event.getType() !== RECENT_EMOJI_TYPE || pendingWrites > 0) return;
    pendingList = null;
    stop();
  };
  const stop = () => {
    client.off(ClientEvent.AccountData, onData);
    if (echoWatch?.client === client) echoWatch = null;
  };
  client.on(ClientEvent.AccountData, onData);
  echoWatch = { client, stop };
}

function storedList(client: MatrixClient): RecentEntry[] {
  if (pendingList) return pendingList;
  const event = client.getAccountData(RECENT_EMOJI_TYPE as never) as MatrixEvent | undefined;
  return parseRecentEmoji(event?.getContent());
}

/** Records one use of `emoji`. Failures are logged; the board goes on. */
export async function addRecentEmoji(client: MatrixClient, emoji: string): Promise<void> {
  const list = withRecentEmoji(storedList(client), emoji);
  pendingList = list;
  pendingWrites += 1;
  watchEcho(client);
  try {
    await client.setAccountData(RECENT_EMOJI_TYPE as never, { recent_emoji: list.map(([e, n]) => [e, n]) } as never);
  } catch (err) {
    console.warn('[EmojiBoard] Failed to save recent emoji', err);
    if (pendingWrites === 1) {
      pendingList = null;
      echoWatch?.stop();
    }
  } finally {
    pendingWrites -= 1;
  }
}

/** The recent emoji, most used first. */
export function getRecentEmojis(client: MatrixClient, limit: number, index: EmojiIndex): IEmoji[] {
  return topRecentEmoji(storedList(client), limit, index);
}

/** The recent list, following account data. */
export function useRecentEmoji(client: MatrixClient): RecentEntry[] {
  const [list, setList] = useState(() => storedList(client));
  useEffect(() => {
    setList(storedList(client));
    const onData = (event: MatrixEvent) => {
      if (event.getType() === RECENT_EMOJI_TYPE) setList(storedList(client));
    };
    client.on(ClientEvent.AccountData, onData);
    return () => {
      client.off(ClientEvent.AccountData, onData);
    };
  }, [client]);
  return list;
}
