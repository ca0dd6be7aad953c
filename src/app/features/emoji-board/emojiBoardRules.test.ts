import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { buildEmojiIndex, type DatasetEmoji } from './emojiData';
import { packAvatar, packImages, parseImagePack, relevantImagePacks } from './imagePacks';
import { MAX_RECENT_EMOJI, parseRecentEmoji, topRecentEmoji, withRecentEmoji, type RecentEntry } from './recentEmoji';
import { searchBoard } from './search';

const MXC = (id: string) => `mxc://hs.example/${id}`;

describe('image packs', () => {
  it.each([
    ['no usage: both', undefined, undefined, ['emoticon', 'sticker']],
    ['an empty usage: both', [], undefined, ['emoticon', 'sticker']],
    ['only an unknown value: both', ['banner'], undefined, ['emoticon', 'sticker']],
    ['the pack says stickers', ['sticker', 'banner'], undefined, ['sticker']],
    ['the image overrides the pack', ['sticker'], ['emoticon'], ['emoticon']],
    ['an image with only unknown usage takes the pack', ['sticker'], ['x'], ['sticker']],
  ])('usage: %s', (_name, packUsage, imageUsage, expected) => {
    const pack = parseImagePack({ pack: { usage: packUsage }, images: { cat: { url: MXC('cat'), usage: imageUsage } } }, 'p');
    expect(pack.images[0].usage).toEqual(expected);
  });

  it('keeps images with an MXC url only, sorted by shortcode, and knows a deleted pack', () => {
    const pack = parseImagePack(
      {
        pack: { display_name: 'Cats', avatar_url: 'https://evil.example/a.png' },
        images: { zeta: { url: MXC('z'), body: 'last' }, alpha: { url: MXC('a') }, link: { url: 'https://evil.example/x.png' }, nourl: {}, num: { url: 5 }, broken: 'x' },
      },
      'p',
    );
    expect(pack.images.map((i) => i.shortcode)).toEqual(['alpha', 'zeta']);
    expect(pack.meta).toMatchObject({ displayName: 'Cats', avatarUrl: undefined });
    expect(packAvatar(pack, 'emoticon')).toBe(MXC('a'));
    expect(parseImagePack({}, 'gone').deleted).toBe(true);
    expect(parseImagePack({ images: {} }, 'empty').deleted).toBe(false);
  });

  it('offers the personal pack, then global packs, then room packs not already global, each only with images of the usage', () => {
    const personal = parseImagePack({ images: { me: { url: MXC('me') } } }, '@me:hs');
    const shared = parseImagePack({ images: { s: { url: MXC('s') } } }, '$shared', { roomId: '!a:hs', stateKey: '' });
    const stickersOnly = parseImagePack({ pack: { usage: ['sticker'] }, images: { st: { url: MXC('st') } } }, '$stickers', { roomId: '!a:hs', stateKey: 's' });
    const roomOwn = parseImagePack({ images: { r: { url: MXC('r') } } }, '$room', { roomId: '!a:hs', stateKey: 'r' });
    const ids = (packs: { id: string }[]) => packs.map((p) => p.id);
    expect(ids(relevantImagePacks('emoticon', personal, [shared], [shared, stickersOnly, roomOwn]))).toEqual(['@me:hs', '$shared', '$room']);
    expect(ids(relevantImagePacks('sticker', undefined, [shared], [shared, stickersOnly]))).toEqual(['$shared', '$stickers']);
    expect(packImages(stickersOnly, 'emoticon')).toEqual([]);
  });

  it('never throws on hostile pack content, and keeps only checked images', () => {
    const image = fc.record({ url: fc.oneof(fc.constant(MXC('x')), fc.string(), fc.anything()), body: fc.anything(), usage: fc.anything(), info: fc.anything() }, { requiredKeys: [] });
    const content = fc.record(
      { pack: fc.oneof(fc.anything(), fc.record({ display_name: fc.anything(), avatar_url: fc.anything(), usage: fc.anything(), attribution: fc.anything() }, { requiredKeys: [] })), images: fc.oneof(fc.anything(), fc.dictionary(fc.string(), fc.oneof(image, fc.anything()))) },
      { requiredKeys: [] },
    );
    fc.assert(
      fc.property(fc.oneof(content, fc.anything()), (value) => {
        const pack = parseImagePack(value, 'id');
        for (const img of pack.images) {
          expect(img.url.startsWith('mxc://')).toBe(true);
          expect(img.shortcode).not.toBe('');
          expect(img.usage.length).toBeGreaterThan(0);
          expect(img.body === undefined || typeof img.body === 'string').toBe(true);
        }
        expect(pack.meta.usage.length).toBeGreaterThan(0);
      }),
      { numRuns: 2_000 },
    );
  });
});

describe('recent emoji', () => {
  it('moves a used emoji first with one more use, and keeps at most 100', () => {
    expect(withRecentEmoji([['😀', 2], ['🐱', 5]], '🐱')).toEqual([['🐱', 6], ['😀', 2]]);
    expect(withRecentEmoji([['😀', 2]], '🎉')).toEqual([['🎉', 1], ['😀', 2]]);
    const full: RecentEntry[] = Array.from({ length: MAX_RECENT_EMOJI }, (_, i) => [`e${i}`, 1]);
    const next = withRecentEmoji(full, 'new');
    expect(next).toHaveLength(100);
    expect(next[0]).toEqual(['new', 1]);
    expect(next.at(-1)).toEqual(['e98', 1]);
  });

  it('reads only well-formed entries of the stored list', () => {
    expect(parseRecentEmoji({ recent_emoji: [['😀', 3], ['😀', 9], ['x'], [5, 1], ['🐱', -1], ['🐶', 'many'], 'junk', ['🎉', 2.7]] })).toEqual([
      ['😀', 3],
      ['🎉', 2],
    ]);
    expect(parseRecentEmoji({ recent_emoji: 'nope' })).toEqual([]);
    expect(parseRecentEmoji(null)).toEqual([]);
  });

  it('never throws on a hostile stored list, and what it keeps can be written back', () => {
    const entry = fc.oneof(fc.tuple(fc.string(), fc.oneof(fc.integer(), fc.double(), fc.anything())), fc.anything());
    fc.assert(
      fc.property(fc.oneof(fc.record({ recent_emoji: fc.oneof(fc.array(entry), fc.anything()) }), fc.anything()), fc.string({ minLength: 1, maxLength: 8 }), (content, used) => {
        const list = parseRecentEmoji(content);
        expect(new Set(list.map(([e]) => e)).size).toBe(list.length);
        for (const [emoji, count] of list) {
          expect(emoji.length).toBeGreaterThan(0);
          expect(Number.isInteger(count) && count >= 0).toBe(true);
        }
        const next = withRecentEmoji(list, used);
        expect(next.length).toBeLessThanOrEqual(MAX_RECENT_EMOJI);
        expect(next[0][0]).toBe(used);
      }),
      { numRuns: 1_000 },
    );
  });

  it('shows the most used first, at most the limit, skipping what the dataset does not know', () => {
    const index = buildEmojiIndex(
      ['1F600', '1F431', '1F436'].map((hexcode, order) => ({ hexcode, label: hexcode, unicode: String.fromCodePoint(parseInt(hexcode, 16)), group: 0, order })),
      { '1F600': 'grinning', '1F431': 'cat', '1F436': 'dog' },
      {},
    );
    const top = topRecentEmoji([['😀', 1], ['🐱', 5], ['unknown', 9], ['🐶', 5]], 2, index);
    expect(top.map((e) => e.shortcode)).toEqual(['cat', 'dog']);
  });
});

describe('emoji dataset', () => {
  const data: DatasetEmoji[] = [
    { hexcode: '1F642', label: 'slightly smiling face', unicode: '🙂', group: 0, order: 2 },
    { hexcode: '1F600', label: 'grinning face', unicode: '😀', group: 0, order: 1 },
    { hexcode: '1F44B', label: 'waving hand', unicode: '👋', group: 1, order: 3 },
    { hexcode: '1F3FB', label: 'light skin tone', unicode: '🏻', group: 2, order: 4 },
    { hexcode: '1F431', label: 'cat face', unicode: '🐱', group: 3, order: 5 },
    { hexcode: '2764', label: 'red heart', unicode: '❤️', order: 6 },
    { hexcode: '1F1FA-1F1F8', label: 'flag: United States', unicode: '🇺🇸', group: 9, order: 7 },
    { hexcode: 'FFFF', label: 'nameless', unicode: '?', group: 7, order: 8 },
  ];
  const index = buildEmojiIndex(data, { '1F642': ['slight_smile', 'slightly_smiling_face'], '1F3FB': 'tone1' }, { '1F642': 'ignored', '1F600': 'grinning', '1F44B': 'wave', '1F431': 'cat', '2764': 'heart', '1F1FA-1F1F8': 'flag_us' });

  it('groups by the dataset groups, leaves out components and emoji without shortcodes, and prefers the first set', () => {
    const byGroup = (id: string) => index.groups.get(id as never)?.map((e) => e.unicode);
    expect(byGroup('People')).toEqual(['😀', '🙂', '👋']);
    expect(byGroup('Nature')).toEqual(['🐱']);
    expect(byGroup('Symbol')).toEqual(['❤️']);
    expect(byGroup('Flag')).toEqual(['🇺🇸']);
    expect(byGroup('Object')).toEqual([]);
    expect(index.byUnicode.get('🙂')).toMatchObject({ shortcode: 'slight_smile', shortcodes: ['slight_smile', 'slightly_smiling_face'] });
    expect(index.byUnicode.get('❤')).toBe(index.byUnicode.get('❤️'));
  });

  it('searches images by :shortcode: or description and emoji by shortcode or label, images first', () => {
    const images = [{ image: { shortcode: 'party_cat', url: MXC('pc'), usage: ['emoticon'] as const, body: 'a cat with a hat' }, packId: 'p' }];
    const kinds = (q: string) => searchBoard(q, images, index.emojis).map((r) => (r.kind === 'emoji' ? r.emoji.shortcode : r.image.shortcode));
    expect(kinds('cat')).toEqual(['party_cat', 'cat']);
    expect(kinds(':cat:')).toEqual(['cat']);
    expect(kinds('HAT')).toEqual(['party_cat']);
    expect(kinds('smiling')).toEqual(['slight_smile']);
    expect(kinds('   ')).toEqual([]);
    expect(searchBoard('a', images, index.emojis, 2)).toHaveLength(2);
  });
});
