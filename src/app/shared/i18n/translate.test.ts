import { describe, expect, it } from 'vitest';
import { t } from './index';
import { translate, type Catalogue } from './translate';

const catalogue: Catalogue = {
  folders: { chat_count_zero: 'No chats', chat_count_one: '{{count}} chat', chat_count_other: '{{count}} chats' },
  room: { member_count_one: '{{count}} member', member_count_other: '{{count}} members', title: 'Room {{name}}' },
  common: { greeting: 'Hello {{name}}, you have {{count}} new', plain: 'Plain' },
};

describe('translate', () => {
  it.each([
    ['folders.chat_count', { count: 0 }, 'No chats'],
    ['folders.chat_count', { count: 1 }, '1 chat'],
    ['folders.chat_count', { count: 5 }, '5 chats'],
    // Without a "_zero" form, zero is "other" in English.
    ['room.member_count', { count: 0 }, '0 members'],
    ['room.member_count', { count: 1 }, '1 member'],
    ['room.member_count', { count: 1.5 }, '1.5 members'],
    // A counted value on a text without plural forms uses the text itself.
    ['common.greeting', { name: 'Ann', count: 3 }, 'Hello Ann, you have 3 new'],
    ['common.plain', undefined, 'Plain'],
  ])('%s %j → %s', (key, values, text) => {
    expect(translate(catalogue, key, values)).toBe(text);
  });

  it.each(['room.nope', 'nosection.key', 'plain', '', 'room.', '.title', 'common.toString', 'constructor.name'])(
    'unknown key %j shows its path',
    (key) => {
      expect(translate(catalogue, key)).toBe(key);
    },
  );

  it('inserts values literally, without escaping', () => {
    expect(translate(catalogue, 'room.title', { name: '<b>&"x"</b>' })).toBe('Room <b>&"x"</b>');
  });

  it('leaves a placeholder without a value as written', () => {
    expect(translate(catalogue, 'room.title')).toBe('Room {{name}}');
    expect(translate(catalogue, 'room.title', { other: 1 })).toBe('Room {{name}}');
  });

  it('uses the compiled-in English catalogue', () => {
    expect(t('errors.rate_limited_retry', { count: 1 })).toBe('The server is receiving too many requests. Try again in 1 second.');
    expect(t('errors.rate_limited_retry', { count: 30 })).toBe('The server is receiving too many requests. Try again in 30 seconds.');
  });
});
