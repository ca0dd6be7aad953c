// The eight emotions that stand in for eight emoji (and their look-alikes)
// wherever message text and reactions are drawn.

export type EmotionId = 'agree' | 'support' | 'humor' | 'insight' | 'thinking' | 'important' | 'disagree' | 'strong';

/** Icon names; the screens map them onto the icon set. */
export type EmotionIcon = 'thumbs-up' | 'heart' | 'smile' | 'sparkles' | 'help-circle' | 'alert-circle' | 'thumbs-down' | 'flame';

export interface VeyraEmotion {
  id: EmotionId;
  emoji: string;
  shortcode: string;
  icon: EmotionIcon;
  /** Catalogue key of the label ("emotion." + id). */
  labelKey: string;
}

const emotion = (id: EmotionId, emoji: string, icon: EmotionIcon): VeyraEmotion =>
  Object.freeze({ id, emoji, shortcode: `:${id}:`, icon, labelKey: `emotion.${id}` });

/** In picker order. */
export const VEYRA_EMOTIONS: readonly VeyraEmotion[] = Object.freeze([
  emotion('agree', '\u{1F44D}', 'thumbs-up'),
  emotion('support', '\u2764\uFE0F', 'heart'),
  emotion('humor', '\u{1F602}', 'smile'),
  emotion('insight', '\u{1F62E}', 'sparkles'),
  emotion('thinking', '\u{1F914}', 'help-circle'),
  emotion('important', '\u2757', 'alert-circle'),
  emotion('disagree', '\u{1F44E}', 'thumbs-down'),
  emotion('strong', '\u{1F525}', 'flame'),
]);

const SKIN_TONES = ['\u{1F3FB}', '\u{1F3FC}', '\u{1F3FD}', '\u{1F3FE}', '\u{1F3FF}'];

/** Emoji drawn as an emotion though they are not its own emoji. */
export const EMOTION_LOOKALIKES: Readonly<Record<EmotionId, readonly string[]>> = Object.freeze({
  agree: SKIN_TONES.map((tone) => `\u{1F44D}${tone}`),
  support: ['\u2764', '\u{1F495}', '\u{1F497}', '\u{1F496}', '\u{1F498}', '\u{1F49D}', '\u{1F49E}', '\u{1FA77}', '\u{1F9E1}', '\u{1F49B}', '\u{1F49A}', '\u{1F499}', '\u{1F49C}'],
  humor: ['\u{1F923}', '\u{1F604}', '\u{1F606}', '\u{1F605}', '\u{1F601}', '\u{1F600}', '\u{1F642}', '\u{1F60A}'],
  insight: ['\u{1F632}', '\u{1F62F}', '\u{1F92F}', '\u2728', '\u{1F4A1}', '\u{1F31F}', '\u2B50'],
  thinking: ['\u{1F9D0}', '\u{1F928}', '\u2753', '\u2754'],
  important: ['\u26A0\uFE0F', '\u203C\uFE0F', '\u2049\uFE0F', '\u2755', '\u{1F4CC}', '\u{1F4CD}'],
  disagree: SKIN_TONES.map((tone) => `\u{1F44E}${tone}`),
  strong: ['\u{1F4AA}', '\u{1F680}', '\u26A1', '\u{1F4A5}', '\u{1F389}', '\u{1F3C6}'],
});

const BY_ID = new Map(VEYRA_EMOTIONS.map((e) => [e.id, e]));
const BY_EMOJI = new Map<string, VeyraEmotion>();
for (const e of VEYRA_EMOTIONS) BY_EMOJI.set(e.emoji, e);
for (const [id, lookalikes] of Object.entries(EMOTION_LOOKALIKES)) {
  for (const emoji of lookalikes) if (!BY_EMOJI.has(emoji)) BY_EMOJI.set(emoji, BY_ID.get(id as EmotionId)!);
}

// Candidates by first code unit, longest first, for the left-to-right scan.
const CANDIDATES = new Map<string, string[]>();
for (const emoji of BY_EMOJI.keys()) {
  const first = emoji[0];
  const list = CANDIDATES.get(first) ?? [];
  list.push(emoji);
  CANDIDATES.set(first, list);
}
for (const list of CANDIDATES.values()) list.sort((a, b) => b.length - a.length);

/** Every emoji drawn as an emotion (the eight and their look-alikes). */
export const KNOWN_EMOTION_EMOJI: readonly string[] = [...BY_EMOJI.keys()];

/** The emotion an emoji stands for: its own emoji or a look-alike. */
export function getEmotionByEmoji(text: string): VeyraEmotion | undefined {
  return BY_EMOJI.get(text);
}

export type TextSegment = string | VeyraEmotion;

/**
 * Splits text into text stretches and emotions, taking at each position the
 * longest known emoji that starts there. No empty text segments.
 */
export function parseMessageForDisplay(text: string): TextSegment[] {
  const out: TextSegment[] = [];
  let textStart = 0;
  let i = 0;
  while (i < text.length) {
    const candidates = CANDIDATES.get(text[i]);
    const match = candidates?.find((emoji) => text.startsWith(emoji, i));
    if (match === undefined) {
      i += 1;
      continue;
    }
    if (i > textStart) out.push(text.slice(textStart, i));
    out.push(BY_EMOJI.get(match)!);
    i += match.length;
    textStart = i;
  }
  if (textStart < text.length) out.push(text.slice(textStart));
  return out;
}

/** Every segment of the trimmed text is an emotion (an empty text qualifies). */
export function isPureEmotionMessage(text: string): boolean {
  return parseMessageForDisplay(text.trim()).every((segment) => typeof segment !== 'string');
}

const SHORTCODES = new RegExp(`:(${VEYRA_EMOTIONS.map((e) => e.id).join('|')}):`, 'g');

/** Replaces each emotion shortcode by its emoji; other ":words:" stay. */
export function convertShortcodesToEmoji(text: string): string {
  return text.replace(SHORTCODES, (_m, id: string) => BY_ID.get(id as EmotionId)!.emoji);
}
