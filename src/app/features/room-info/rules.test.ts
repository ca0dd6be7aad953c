import { describe, expect, it } from 'vitest';
import { makeEvent } from '../../system/matrix/testing/fixtures';
import { fileSizeKb, sharedContent } from './rules';

const msg = (id: string, content: Record<string, unknown>, ts = 1) => makeEvent({ type: 'm.room.message', id, ts, content, roomId: '!r:hs' });

describe('shared content of a room', () => {
  it('sorts messages into media, files and links, newest first, skipping media without a plain address', () => {
    const shared = sharedContent([
      msg('$img', { msgtype: 'm.image', body: 'a.png', url: 'mxc://hs/a' }),
      msg('$enc', { msgtype: 'm.image', body: 'secret.png', file: { url: 'mxc://hs/e' } }),
      msg('$vid', { msgtype: 'm.video', body: 'v.mp4', url: 'mxc://hs/v' }),
      msg('$file', { msgtype: 'm.file', body: 'report.pdf', info: { size: 2048 } }),
      msg('$audio', { msgtype: 'm.audio', body: '', info: { size: 'big' } }),
      msg('$text', { msgtype: 'm.text', body: 'see https://a.example/x and http://b.example/y?q=1 ok' }),
      msg('$plain', { msgtype: 'm.text', body: 'no links, ftp://c.example' }),
      makeEvent({ type: 'm.sticker', id: '$sticker', content: { url: 'mxc://hs/s' } }),
    ]);
    expect(shared.media.map((m) => m.eventId)).toEqual(['$vid', '$img']);
    expect(shared.files).toMatchObject([{ eventId: '$audio', name: undefined, size: undefined }, { eventId: '$file', name: 'report.pdf', size: 2048 }]);
    expect(shared.links.map((l) => l.url)).toEqual(['https://a.example/x', 'http://b.example/y?q=1']);
  });

  it('keeps only the newest 50 links', () => {
    const events = Array.from({ length: 30 }, (_, i) => msg(`$m${i}`, { msgtype: 'm.text', body: `https://x.example/${i}a https://x.example/${i}b` }, i));
    const { links } = sharedContent(events);
    expect(links).toHaveLength(50);
    expect(links[0].url).toBe('https://x.example/29a');
    expect(links.at(-1)!.url).toBe('https://x.example/5b');
  });

  it.each([
    [2048, '2.0 KB'],
    [1536, '1.5 KB'],
    [100, '0.1 KB'],
  ])('%i bytes read %s', (bytes, text) => {
    expect(fileSizeKb(bytes)).toBe(text);
  });
});
