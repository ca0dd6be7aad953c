import { describe, expect, it } from 'vitest';
import en from '../../../../locales/en.json';
import {
  EMOTION_LOOKALIKES,
  KNOWN_EMOTION_EMOJI,
  VEYRA_EMOTIONS,
  convertShortcodesToEmoji,
  getEmotionByEmoji,
  isPureEmotionMessage,
  parseMessageForDisplay,
} from './emotions';

const show = (text: string) => parseMessageForDisplay(text).map((s) => (typeof s === 'string' ? s : `[${s.id}]`));

describe('VEYRA_EMOTIONS', () => {
  it('lists the eight emotions in picker order with their labels', () => {
    expect(VEYRA_EMOTIONS.map((e) => [e.id, e.emoji, e.shortcode])).toEqual([
      ['agree', '👍', ':agree:'],
      ['support', '❤️', ':support:'],
      ['humor', '😂', ':humor:'],
      ['insight', '😮', ':insight:'],
      ['thinking', '🤔', ':thinking:'],
      ['important', '❗', ':important:'],
      ['disagree', '👎', ':disagree:'],
      ['strong', '🔥', ':strong:'],
    ]);
    const labels = (en as Record<string, Record<string, string>>).emotion;
    expect(VEYRA_EMOTIONS.map((e) => labels[e.labelKey.split('.')[1]])).toEqual([
      'Agree', 'Support', 'Humor', 'Insight', 'Thinking', 'Important', 'Disagree', 'Strong!',
    ]);
  });

  it('knows 54 look-alikes and 62 emoji in all', () => {
    expect(Object.values(EMOTION_LOOKALIKES).flat()).toHaveLength(54);
    expect(KNOWN_EMOTION_EMOJI).toHaveLength(62);
  });
});

describe('getEmotionByEmoji', () => {
  it.each([
    ['👍', 'agree'],
    ['👍🏽', 'agree'],
    ['❤️', 'support'],
    ['❤', 'support'],
    ['🧡', 'support'],
    ['⚠️', 'important'],
    ['⭐', 'insight'],
    ['👎🏿', 'disagree'],
    ['🏆', 'strong'],
    ['⚠', undefined],
    ['🍕', undefined],
    ['agree', undefined],
  ])('%s → %s', (emoji, id) => {
    expect(getEmotionByEmoji(emoji)?.id).toBe(id);
  });
});

describe('parseMessageForDisplay', () => {
  it.each([
    ['hi 👍 there', ['hi ', '[agree]', ' there']],
    ['👍🏻👍', ['[agree]', '[agree]']],
    ['❤️❤', ['[support]', '[support]']],
    ['⚠️!', ['[important]', '!']],
    ['no emoji', ['no emoji']],
    ['', []],
    ['🍕🔥', ['🍕', '[strong]']],
  ])('%s', (text, segments) => {
    expect(show(text)).toEqual(segments);
  });

  it.each([
    ['❤️', true],
    ['  👍🏾  ', true],
    ['', true],
    ['👍 🔥', false],
    ['👍 ok', false],
    ['🍕', false],
  ])('pure emotion %s → %s', (text, pure) => {
    expect(isPureEmotionMessage(text)).toBe(pure);
  });
});

describe('convertShortcodesToEmoji', () => {
  it.each([
    [':agree: hi', '👍 hi'],
    [':support::strong:', '❤️🔥'],
    ['a :party: b', 'a :party: b'],
    [':AGREE:', ':AGREE:'],
    ['time 10:30:agree:', 'time 10:30👍'],
  ])('%s', (input, output) => {
    expect(convertShortcodesToEmoji(input)).toBe(output);
  });
});
