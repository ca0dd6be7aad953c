// The board's search: pack images by ":shortcode:" or their description,
// Unicode emoji by ":shortcode:", label or any shortcode; "contains", in
// either case, at most 1,000 results.
import type { IEmoji } from './emojiData';
import type { PackImage } from './imagePacks';

export const SEARCH_RESULT_LIMIT = 1_000;
export const SEARCH_SHOWN = 100;
export const SEARCH_MAX_LENGTH = 50;
export const SEARCH_DEBOUNCE_MS = 200;

export type BoardItem = { kind: 'emoji'; emoji: IEmoji } | { kind: 'image'; image: PackImage; packId: string };

export function matchesImage(image: PackImage, query: string): boolean {
  return `:${image.shortcode}:`.toLowerCase().includes(query) || (image.body?.toLowerCase().includes(query) ?? false);
}

export function matchesEmoji(emoji: IEmoji, query: string): boolean {
  return (
    `:${emoji.shortcode}:`.toLowerCase().includes(query) ||
    emoji.label.toLowerCase().includes(query) ||
    emoji.shortcodes.some((code) => code.toLowerCase().includes(query))
  );
}

/** Matches of a (non-empty) query: pack images first, then Unicode emoji. */
export function searchBoard(
  rawQuery: string,
  images: readonly { image: PackImage; packId: string }[],
  emojis: readonly IEmoji[],
  limit = SEARCH_RESULT_LIMIT,
): BoardItem[] {
  const query = rawQuery.trim().toLowerCase();
  if (query === '') return [];
  const out: BoardItem[] = [];
  for (const { image, packId } of images) {
    if (out.length >= limit) return out;
    if (matchesImage(image, query)) out.push({ kind: 'image', image, packId });
  }
  for (const emoji of emojis) {
    if (out.length >= limit) return out;
    if (matchesEmoji(emoji, query)) out.push({ kind: 'emoji', emoji });
  }
  return out;
}
