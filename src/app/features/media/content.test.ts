import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { encryptAttachment } from './attachmentCrypto';
import { buildMediaContent, buildVoiceContent, hasMediaSource, msgtypeForMimeType, parseWaveform, readMediaContent } from './content';
import { decryptedMediaType, fileSizeParts, formatDuration, thumbnailBox } from './rules';

const MXC = 'mxc://hs.example/abc';

describe('media message content', () => {
  it.each([
    ['image/png', 'm.image'],
    ['video/webm', 'm.video'],
    ['audio/ogg', 'm.audio'],
    ['application/pdf', 'm.file'],
    ['', 'm.file'],
  ])('%s is sent as %s', (type, msgtype) => {
    expect(msgtypeForMimeType(type)).toBe(msgtype);
  });

  it('builds a picture with its size, a video with its length, and a file with neither', () => {
    expect(buildMediaContent({ name: 'cat.png', mimetype: 'image/png', size: 10, source: { mxc: MXC }, width: 640, height: 480 })).toEqual({
      msgtype: 'm.image', body: 'cat.png', filename: 'cat.png', info: { mimetype: 'image/png', size: 10, w: 640, h: 480 }, url: MXC,
    });
    expect(buildMediaContent({ name: 'clip.mp4', mimetype: 'video/mp4', size: 99, source: { mxc: MXC }, width: 1280, height: 720, durationMs: 4200 }).info).toEqual({
      mimetype: 'video/mp4', size: 99, w: 1280, h: 720, duration: 4200,
    });
    expect(buildMediaContent({ name: 'doc.pdf', mimetype: 'application/pdf', size: 5, source: { mxc: MXC }, width: 1, height: 1 })).toEqual({
      msgtype: 'm.file', body: 'doc.pdf', filename: 'doc.pdf', info: { mimetype: 'application/pdf', size: 5 }, url: MXC,
    });
  });

  it('puts the MXC URI into the encrypted-file record, and no url beside it, in encrypted rooms', async () => {
    const { info } = await encryptAttachment(new Uint8Array([1, 2, 3]));
    const content = buildMediaContent({ name: 'doc.pdf', mimetype: 'application/pdf', size: 3, source: { mxc: MXC, encryption: info } });
    expect(content.url).toBeUndefined();
    expect(content.file).toEqual({ ...info, url: MXC });
    const view = readMediaContent(content);
    expect(view).toMatchObject({ kind: 'file', isEncrypted: true, body: 'doc.pdf', size: 3 });
    expect(view.file?.url).toBe(MXC);
  });

  it('marks a voice message with its length in both places, and no file name', () => {
    const content = buildVoiceContent({ name: 'voice-message-1.webm', mimetype: 'audio/webm;codecs=opus', size: 7, source: { mxc: MXC }, durationMs: 3000, waveform: [0, 512, 1024] });
    expect(content).toEqual({
      msgtype: 'm.audio',
      body: 'voice-message-1.webm',
      info: { mimetype: 'audio/webm;codecs=opus', size: 7, duration: 3000 },
      'org.matrix.msc1767.audio': { duration: 3000, waveform: [0, 512, 1024] },
      'org.matrix.msc3245.voice': {},
      url: MXC,
    });
    expect(readMediaContent(content)).toMatchObject({ kind: 'voice', durationMs: 3000, waveform: [0, 512, 1024], mxc: MXC });
  });

  it.each([
    ['an image', { msgtype: 'm.image', body: 'p.png', url: MXC, info: { w: 10, h: 20 } }, 'm.room.message', { kind: 'image', mxc: MXC, width: 10, height: 20 }],
    ['audio without the voice mark', { msgtype: 'm.audio', body: 'a.mp3', url: MXC }, 'm.room.message', { kind: 'audio' }],
    ['a sticker', { body: 'cat', url: MXC, info: { w: 100, h: 100 } }, 'm.sticker', { kind: 'sticker', width: 100 }],
    ['text', { msgtype: 'm.text', body: 'hi' }, 'm.room.message', { kind: null }],
    ['a direct link instead of an MXC URI', { msgtype: 'm.image', body: 'p', url: 'https://evil.example/p.png' }, 'm.room.message', { kind: 'image', mxc: undefined }],
    ['both url and file (plain wins)', { msgtype: 'm.image', body: 'p', url: MXC, file: { url: MXC } }, 'm.room.message', { kind: 'image', isEncrypted: false, mxc: MXC }],
    ['a broken file record', { msgtype: 'm.image', body: 'p', file: { url: MXC } }, 'm.room.message', { kind: 'image', isEncrypted: true, file: null }],
    ['absurd sizes', { msgtype: 'm.image', body: 'p', url: MXC, info: { w: -5, h: 1e12, size: 'big', duration: Infinity } }, 'm.room.message', { width: undefined, size: undefined, durationMs: undefined }],
  ])('reads %s', (_name, content, type, expected) => {
    const view = readMediaContent(content, type) as unknown as Record<string, unknown>;
    expect(Object.fromEntries(Object.keys(expected).map((k) => [k, view[k]]))).toEqual(expected);
  });

  it('never throws on hostile content, and keeps only checked values', () => {
    const info = fc.record({ w: fc.anything(), h: fc.anything(), size: fc.anything(), duration: fc.anything(), mimetype: fc.anything(), thumbnail_url: fc.anything() }, { requiredKeys: [] });
    const content = fc.record(
      {
        msgtype: fc.constantFrom('m.image', 'm.video', 'm.audio', 'm.file', 'm.text', 7),
        body: fc.anything(),
        url: fc.oneof(fc.string(), fc.constant(MXC), fc.anything()),
        file: fc.anything(),
        info: fc.oneof(info, fc.anything()),
        'org.matrix.msc3245.voice': fc.anything(),
        'org.matrix.msc1767.audio': fc.oneof(fc.record({ duration: fc.anything(), waveform: fc.oneof(fc.array(fc.oneof(fc.double(), fc.integer())), fc.anything()) }), fc.anything()),
      },
      { requiredKeys: [] },
    );
    fc.assert(
      fc.property(fc.oneof(content, fc.anything()), fc.constantFrom('m.room.message', 'm.sticker'), (value, type) => {
        const view = readMediaContent(value, type);
        expect(typeof view.body).toBe('string');
        for (const n of [view.width, view.height, view.size, view.durationMs]) if (n !== undefined) expect(Number.isFinite(n) && n >= 0).toBe(true);
        if (view.mxc !== undefined) expect(view.mxc.startsWith('mxc://')).toBe(true);
        if (view.waveform) {
          expect(view.waveform.length).toBeLessThanOrEqual(200);
          for (const s of view.waveform) expect(Number.isInteger(s) && s >= 0 && s <= 1024).toBe(true);
        }
        expect(hasMediaSource(view)).toBe(view.isEncrypted ? view.file !== null : view.mxc !== undefined);
      }),
      { numRuns: 2_000 },
    );
  });

  it('cuts a long waveform down and refuses one with non-numbers', () => {
    expect(parseWaveform(Array.from({ length: 1000 }, () => 2000))).toEqual(Array.from({ length: 200 }, () => 1024));
    expect(parseWaveform([1, 'x', 3])).toBeUndefined();
    expect(parseWaveform([])).toBeUndefined();
  });
});

describe('drawing rules', () => {
  it.each([
    [4000, 1000, { width: 300, height: 75 }],
    [1000, 4000, { width: 100, height: 400 }],
    [200, 100, { width: 200, height: 100 }],
    [300, 400, { width: 300, height: 400 }],
    [undefined, undefined, { width: 300, height: 200 }],
    [0, 100, { width: 300, height: 200 }],
    [1, 1e6, { width: 1, height: 400 }],
  ])('a %s × %s picture draws in %j', (w, h, box) => {
    expect(thumbnailBox(w, h)).toEqual(box);
  });

  it.each([
    [0, '0:00'],
    [3000, '0:03'],
    [65_400, '1:05'],
    [3_600_000, '60:00'],
    [Number.NaN, '0:00'],
  ])('%s ms reads %s', (ms, text) => {
    expect(formatDuration(ms)).toBe(text);
  });

  it.each([
    [0, { value: '0', unit: 'b' }],
    [1023, { value: '1023', unit: 'b' }],
    [1536, { value: '1.5', unit: 'kb' }],
    [52_428_800, { value: '50', unit: 'mb' }],
    [5 * 1024 ** 4, { value: '5120', unit: 'gb' }],
  ])('%s bytes reads %j', (bytes, parts) => {
    expect(fileSizeParts(bytes)).toEqual(parts);
  });

  it.each([
    ['image/png', 'image', 'image/png'],
    [undefined, 'image', 'image/jpeg'],
    [undefined, 'video', 'video/mp4'],
    [undefined, 'voice', 'audio/webm'],
    ['text/html', 'image', 'application/octet-stream'],
    ['image/svg+xml', 'image', 'application/octet-stream'],
    ['application/xhtml+xml', 'file', 'application/octet-stream'],
    [undefined, 'file', 'application/octet-stream'],
  ] as const)('decrypted data sent as %s (%s) is wrapped as %s', (mimetype, kind, type) => {
    expect(decryptedMediaType(mimetype, kind)).toBe(type);
  });
});
