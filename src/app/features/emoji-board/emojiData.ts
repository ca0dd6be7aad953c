// The Unicode emoji of the board: an English emoji dataset with two
// shortcode sets (the first set wins where it has an entry), in the board's
// eight groups. The data is large, so it loads the first time a board opens.
import { useEffect, useState } from 'react';

export type EmojiGroupId = 'People' | 'Nature' | 'Food' | 'Activity' | 'Travel' | 'Object' | 'Symbol' | 'Flag';

export interface IEmoji {
  unicode: string;
  label: string;
  hexcode: string;
  group?: number;
  /** The preferred shortcode. */
  shortcode: string;
  shortcodes: string[];
}

export interface EmojiGroup {
  id: EmojiGroupId;
  labelKey: string;
}

/** The board's groups in their order, with the dataset's group numbers they take. */
export const EMOJI_GROUPS: readonly (EmojiGroup & { numbers: readonly (number | undefined)[] })[] = [
  { id: 'People', labelKey: 'emotions.board_group_people', numbers: [0, 1] },
  { id: 'Nature', labelKey: 'emotions.board_group_nature', numbers: [3] },
  { id: 'Food', labelKey: 'emotions.board_group_food', numbers: [4] },
  { id: 'Activity', labelKey: 'emotions.board_group_activity', numbers: [6] },
  { id: 'Travel', labelKey: 'emotions.board_group_travel', numbers: [5] },
  { id: 'Object', labelKey: 'emotions.board_group_object', numbers: [7] },
  { id: 'Symbol', labelKey: 'emotions.board_group_symbol', numbers: [8, undefined] },
  { id: 'Flag', labelKey: 'emotions.board_group_flag', numbers: [9] },
];

/** The dataset's group of components (skin tones, hair), never shown. */
const COMPONENT_GROUP = 2;

/** One entry of the dataset, as far as it is read. */
export interface DatasetEmoji {
  hexcode: string;
  label: string;
  unicode: string;
  group?: number;
  order?: number;
}

export type ShortcodeSet = Readonly<Record<string, string | readonly string[]>>;

export interface EmojiIndex {
  emojis: readonly IEmoji[];
  groups: ReadonlyMap<EmojiGroupId, readonly IEmoji[]>;
  byUnicode: ReadonlyMap<string, IEmoji>;
}

function codes(set: ShortcodeSet, hexcode: string): string[] {
  const entry = set[hexcode];
  if (entry === undefined) return [];
  return (typeof entry === 'string' ? [entry] : [...entry]).filter((c) => typeof c === 'string' && c !== '');
}

function groupOf(group: number | undefined): EmojiGroupId | undefined {
  return EMOJI_GROUPS.find((g) => g.numbers.includes(group))?.id;
}

/** Builds the board's emoji from the dataset; emoji without any shortcode and components are left out. */
export function buildEmojiIndex(data: readonly DatasetEmoji[], first: ShortcodeSet, second: ShortcodeSet): EmojiIndex {
  const sorted = [...data].sort((a, b) => (a.order ?? Infinity) - (b.order ?? Infinity));
  const emojis: IEmoji[] = [];
  const groups = new Map<EmojiGroupId, IEmoji[]>(EMOJI_GROUPS.map((g) => [g.id, []]));
  const byUnicode = new Map<string, IEmoji>();
  for (const item of sorted) {
    if (item.group === COMPONENT_GROUP) continue;
    const fromFirst = codes(first, item.hexcode);
    const shortcodes = fromFirst.length > 0 ? fromFirst : codes(second, item.hexcode);
    if (shortcodes.length === 0) continue;
    const emoji: IEmoji = { unicode: item.unicode, label: item.label, hexcode: item.hexcode, group: item.group, shortcode: shortcodes[0], shortcodes };
    const group = groupOf(item.group);
    if (!group) continue;
    emojis.push(emoji);
    groups.get(group)?.push(emoji);
    byUnicode.set(emoji.unicode, emoji);
    // Recent lists written by other clients may keep the text presentation selector or drop it.
    const bare = emoji.unicode.replace(/\uFE0F/g, '');
    if (!byUnicode.has(bare)) byUnicode.set(bare, emoji);
  }
  return { emojis, groups, byUnicode };
}

let loading: Promise<EmojiIndex> | null = null;
let loaded: EmojiIndex | null = null;

/** Loads the dataset once per page. */
export function loadEmojiIndex(): Promise<EmojiIndex> {
  loading ??= Promise.all([
    import('emojibase-data/en/compact.json'),
    import('emojibase-data/en/shortcodes/joypixels.json'),
    import('emojibase-data/en/shortcodes/emojibase.json'),
  ]).then(([data, first, second]) => {
    loaded = buildEmojiIndex(data.default as DatasetEmoji[], first.default as ShortcodeSet, second.default as ShortcodeSet);
    return loaded;
  });
  loading.catch(() => {
    loading = null;
  });
  return loading;
}

/** The emoji index, or null until it has loaded. */
export function useEmojiIndex(): EmojiIndex | null {
  const [index, setIndex] = useState<EmojiIndex | null>(loaded);
  useEffect(() => {
    if (index) return;
    let live = true;
    loadEmojiIndex().then(
      (value) => live && setIndex(value),
      (err) => console.warn('[EmojiBoard] Emoji data failed to load', err),
    );
    return () => {
      live = false;
    };
  }, [index]);
  return index;
}
