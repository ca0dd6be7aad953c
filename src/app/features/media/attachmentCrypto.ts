// Encrypted attachments in the Matrix format (version "v2"): AES-256 in
// counter mode over the whole file, a fresh key and counter block per file,
// and the SHA-256 of the ciphertext, all through the web view's Web Crypto.
// Received records are hostile until `parseEncryptedFile` has checked them.
import { isRecord } from '../../shared/utils/values';
import { OPAQUE_MEDIA_TYPE, parseMxc } from '../../system/matrix';
import { decodeBase64, encodeBase64, encodeBase64Url } from './base64';

/** The key of an encrypted file as a JSON Web Key. */
export interface AttachmentJwk {
  kty: 'oct';
  alg: 'A256CTR';
  k: string;
  key_ops: string[];
  ext: true;
}

/** What the sender adds next to the ciphertext's MXC URI in the `file` record. */
export interface EncryptedFileInfo {
  v: 'v2';
  key: AttachmentJwk;
  iv: string;
  hashes: { sha256: string };
}

/** The `file` record of an encrypted attachment. */
export interface EncryptedFile extends EncryptedFileInfo {
  url: string;
}

/** A received `file` record whose every part was checked. */
export interface ParsedEncryptedFile {
  url: string;
  key: Uint8Array<ArrayBuffer>;
  iv: Uint8Array<ArrayBuffer>;
  sha256: Uint8Array<ArrayBuffer>;
  /** 64 for "v1" and "v2", 128 for any other version. */
  counterBits: 64 | 128;
}

export const MISMATCHED_SHA256 = 'Mismatched SHA-256 digest';

/**
 * The checked parts of a `file` record, or null when it is not a usable one:
 * a valid MXC `url`, a 256-bit `key.k`, a 16-byte `iv` and a 32-byte
 * `hashes.sha256`. A key that names another algorithm is refused.
 */
export function parseEncryptedFile(value: unknown): ParsedEncryptedFile | null {
  if (!isRecord(value)) return null;
  const { url, key, iv, hashes, v } = value;
  if (typeof url !== 'string' || !parseMxc(url)) return null;
  if (!isRecord(key) || !isRecord(hashes)) return null;
  if (key.alg !== undefined && key.alg !== 'A256CTR') return null;
  if (key.kty !== undefined && key.kty !== 'oct') return null;
  const keyBytes = decodeBase64(key.k);
  const ivBytes = decodeBase64(iv);
  const hash = decodeBase64(hashes.sha256);
  if (keyBytes?.length !== 32 || ivBytes?.length !== 16 || hash?.length !== 32) return null;
  return { url, key: keyBytes, iv: ivBytes, sha256: hash, counterBits: v === 'v1' || v === 'v2' ? 64 : 128 };
}

function subtle(): SubtleCrypto {
  const s = globalThis.crypto?.subtle;
  if (!s) throw new Error('Web Crypto is not available');
  return s;
}

function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  if (a.length !== b.length) return false;
  let diff = 0;
  for (let i = 0; i < a.length; i++) diff |= a[i] ^ b[i];
  return diff === 0;
}

/** Checks the ciphertext's SHA-256 first, then decrypts. Fails with "Mismatched SHA-256 digest" on a difference. */
export async function decryptAttachment(ciphertext: Uint8Array<ArrayBuffer>, file: ParsedEncryptedFile): Promise<Uint8Array<ArrayBuffer>> {
  const digest = new Uint8Array(await subtle().digest('SHA-256', ciphertext));
  if (!sameBytes(digest, file.sha256)) throw new Error(MISMATCHED_SHA256);
  const key = await subtle().importKey('raw', file.key, { name: 'AES-CTR' }, false, ['decrypt']);
  const plain = await subtle().decrypt({ name: 'AES-CTR', counter: file.iv, length: file.counterBits }, key, ciphertext);
  return new Uint8Array(plain);
}

/** Encrypts bytes with a fresh key and counter block (random high half, zero low half). */
export async function encryptAttachment(plain: ArrayBuffer | Uint8Array<ArrayBuffer>): Promise<{ data: Uint8Array<ArrayBuffer>; info: EncryptedFileInfo }> {
  const rawKey = crypto.getRandomValues(new Uint8Array(32));
  const iv = new Uint8Array(16);
  crypto.getRandomValues(iv.subarray(0, 8));
  const key = await subtle().importKey('raw', rawKey, { name: 'AES-CTR' }, false, ['encrypt']);
  const data = new Uint8Array(await subtle().encrypt({ name: 'AES-CTR', counter: iv, length: 64 }, key, plain));
  const sha256 = new Uint8Array(await subtle().digest('SHA-256', data));
  return {
    data,
    info: {
      v: 'v2',
      key: { kty: 'oct', alg: 'A256CTR', k: encodeBase64Url(rawKey), key_ops: ['encrypt', 'decrypt'], ext: true },
      iv: encodeBase64(iv),
      hashes: { sha256: encodeBase64(sha256) },
    },
  };
}

export interface EncryptedUpload {
  /** The ciphertext, named like the original, typed as opaque bytes. */
  file: File;
  info: EncryptedFileInfo;
  /** The original file. */
  plain: File;
}

/** Encrypts a file for upload. */
export async function encryptFile(file: File): Promise<EncryptedUpload> {
  const { data, info } = await encryptAttachment(await file.arrayBuffer());
  return { file: new File([data], file.name, { type: OPAQUE_MEDIA_TYPE }), info, plain: file };
}
