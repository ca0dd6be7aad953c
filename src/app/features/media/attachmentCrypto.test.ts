import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { MISMATCHED_SHA256, decryptAttachment, encryptAttachment, encryptFile, parseEncryptedFile, type EncryptedFileInfo } from './attachmentCrypto';
import { decodeBase64, encodeBase64 } from './base64';

const MXC = 'mxc://hs.example/cipher';
const record = (info: EncryptedFileInfo, extra: Record<string, unknown> = {}) => ({ ...info, url: MXC, ...extra });

describe('encrypted attachments', () => {
  it('encrypts with a fresh v2 record (AES-CTR key, counter block with a zero low half, SHA-256 of the ciphertext) and decrypts back', async () => {
    const plain = new TextEncoder().encode('a picture, really');
    const a = await encryptAttachment(plain);
    const b = await encryptAttachment(plain);
    expect(a.info).toMatchObject({ v: 'v2', key: { kty: 'oct', alg: 'A256CTR', key_ops: ['encrypt', 'decrypt'], ext: true } });
    expect(a.info.key.k).not.toBe(b.info.key.k);
    expect(a.info.iv).not.toMatch(/=/);
    const iv = decodeBase64(a.info.iv)!;
    expect(iv).toHaveLength(16);
    expect([...iv.subarray(8)]).toEqual([0, 0, 0, 0, 0, 0, 0, 0]);
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', a.data));
    expect(a.info.hashes.sha256).toBe(encodeBase64(digest));
    expect(a.data).not.toEqual(plain);

    const parsed = parseEncryptedFile(record(a.info))!;
    expect(new TextDecoder().decode(await decryptAttachment(a.data, parsed))).toBe('a picture, really');
  });

  it('refuses a ciphertext whose SHA-256 does not match, before decrypting', async () => {
    const { data, info } = await encryptAttachment(new Uint8Array(64).fill(7));
    const tampered = data.slice();
    tampered[3] ^= 1;
    await expect(decryptAttachment(tampered, parseEncryptedFile(record(info))!)).rejects.toThrow(MISMATCHED_SHA256);
    const otherHash = { ...info, hashes: { sha256: encodeBase64(new Uint8Array(32)) } };
    await expect(decryptAttachment(data, parseEncryptedFile(record(otherHash))!)).rejects.toThrow(MISMATCHED_SHA256);
  });

  it('counts with 64 bits for v1 and v2 and with 128 bits for any other version', async () => {
    // A counter block whose low half is all ones: the second block wraps the low half, or carries into the high half.
    const key = crypto.getRandomValues(new Uint8Array(32));
    const iv = new Uint8Array(16).fill(0xff, 8);
    iv.set([1, 2, 3, 4, 5, 6, 7, 8]);
    const plain = crypto.getRandomValues(new Uint8Array(48));
    const encryptWith = async (length: number) => {
      const k = await crypto.subtle.importKey('raw', key, 'AES-CTR', false, ['encrypt']);
      return new Uint8Array(await crypto.subtle.encrypt({ name: 'AES-CTR', counter: iv, length }, k, plain));
    };
    for (const [v, bits] of [['v1', 64], ['v2', 64], ['v3', 128], [undefined, 128]] as const) {
      const data = await encryptWith(bits);
      const sha = encodeBase64(new Uint8Array(await crypto.subtle.digest('SHA-256', data)));
      const parsed = parseEncryptedFile({ url: MXC, v, key: { k: encodeBase64(key).replace(/\+/g, '-').replace(/\//g, '_') }, iv: encodeBase64(iv), hashes: { sha256: sha } })!;
      expect(parsed.counterBits).toBe(bits);
      expect(await decryptAttachment(data, parsed)).toEqual(plain);
    }
  });

  it('makes an opaque file of the same name for upload, keeping the original', async () => {
    const file = new File(['<html>'], 'page.html', { type: 'text/html' });
    const upload = await encryptFile(file);
    expect(upload.file.name).toBe('page.html');
    expect(upload.file.type).toBe('application/octet-stream');
    expect(upload.plain).toBe(file);
    const back = await decryptAttachment(new Uint8Array(await upload.file.arrayBuffer()), parseEncryptedFile(record(upload.info))!);
    expect(new TextDecoder().decode(back)).toBe('<html>');
  });

  it('round-trips any bytes', async () => {
    await fc.assert(
      fc.asyncProperty(fc.uint8Array({ maxLength: 300 }), async (bytes) => {
        const { data, info } = await encryptAttachment(new Uint8Array(bytes));
        expect(await decryptAttachment(data, parseEncryptedFile(record(info))!)).toEqual(new Uint8Array(bytes));
      }),
      { numRuns: 40 },
    );
  });
});

describe('parseEncryptedFile', () => {
  const valid = { url: MXC, v: 'v2', key: { kty: 'oct', alg: 'A256CTR', k: 'A'.repeat(43), key_ops: ['decrypt'], ext: true }, iv: 'A'.repeat(22), hashes: { sha256: 'A'.repeat(43) } };

  it.each([
    ['a complete record', valid, true],
    ['padded standard base64', { ...valid, iv: `${'A'.repeat(22)}==`, hashes: { sha256: `${'A'.repeat(43)}=` } }, true],
    ['no key', { ...valid, key: undefined }, false],
    ['a key of the wrong length', { ...valid, key: { ...valid.key, k: 'A'.repeat(40) } }, false],
    ['another algorithm', { ...valid, key: { ...valid.key, alg: 'A128CBC' } }, false],
    ['no iv', { ...valid, iv: undefined }, false],
    ['a short iv', { ...valid, iv: 'AAAA' }, false],
    ['no sha256', { ...valid, hashes: {} }, false],
    ['no hashes', { ...valid, hashes: undefined }, false],
    ['not base64', { ...valid, iv: '!'.repeat(22) }, false],
    ['an http url', { ...valid, url: 'https://evil.example/x' }, false],
    ['an mxc with extra parts', { ...valid, url: 'mxc://hs.example/a/b' }, false],
    ['not an object', 'file', false],
  ])('%s', (_name, value, ok) => {
    expect(parseEncryptedFile(value) !== null).toBe(ok);
  });

  it('never throws on hostile records, and what it accepts has usable parts', () => {
    const b64 = fc.oneof(fc.string(), fc.base64String(), fc.constant('A'.repeat(43)), fc.constant('A'.repeat(22)));
    const hostile = fc.record(
      {
        url: fc.oneof(fc.string(), fc.constant(MXC), fc.integer()),
        v: fc.oneof(fc.string(), fc.constant('v2'), fc.constant(null)),
        key: fc.oneof(fc.anything(), fc.record({ kty: fc.oneof(fc.constant('oct'), fc.string()), alg: fc.oneof(fc.constant('A256CTR'), fc.string()), k: b64 })),
        iv: fc.oneof(b64, fc.anything()),
        hashes: fc.oneof(fc.anything(), fc.record({ sha256: b64 })),
      },
      { requiredKeys: [] },
    );
    fc.assert(
      fc.property(fc.oneof(hostile, fc.anything()), (value) => {
        const parsed = parseEncryptedFile(value);
        if (parsed) {
          expect(parsed.key).toHaveLength(32);
          expect(parsed.iv).toHaveLength(16);
          expect(parsed.sha256).toHaveLength(32);
          expect(parsed.url.startsWith('mxc://')).toBe(true);
        }
      }),
      { numRuns: 2_000 },
    );
  });
});
