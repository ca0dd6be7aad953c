// Integrity and authenticity of a bundle: its SHA-256 against the signature
// record, and the store's Ed25519 signature over the record.
import { createLogger } from '../../observability/logger';
import type { BundleSignature } from '../types';

const log = createLogger('VeyraSys Verify');

function subtle(): SubtleCrypto {
  const s = globalThis.crypto?.subtle;
  if (!s) throw new Error('WebCrypto is not available');
  return s;
}

const HEX = Array.from({ length: 256 }, (_, i) => i.toString(16).padStart(2, '0'));

/** "sha256:" + the lower-case hex SHA-256 of the text's UTF-8 bytes. */
export async function calculateHash(text: string): Promise<string> {
  const digest = new Uint8Array(await subtle().digest('SHA-256', new TextEncoder().encode(text)));
  let hex = '';
  for (const byte of digest) hex += HEX[byte];
  return `sha256:${hex}`;
}

/** The compact JSON the store signs: appId, version, bundleHash in this order, absent ones left out. */
export function signingPayload(record: Pick<BundleSignature, 'appId' | 'version' | 'bundleHash'>): string {
  const payload: Record<string, string> = {};
  if (record.appId !== undefined) payload.appId = record.appId;
  if (record.version !== undefined) payload.version = record.version;
  if (record.bundleHash !== undefined) payload.bundleHash = record.bundleHash;
  return JSON.stringify(payload);
}

export function decodeBase64(text: string): Uint8Array<ArrayBuffer> {
  const binary = atob(text);
  const out = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) out[i] = binary.charCodeAt(i);
  return out;
}

/** Hash first (no key is touched when the bytes differ), then the signature. Never fails. */
export async function verifyBundleSignature(bundleText: string, record: BundleSignature, publicKeyBase64: string): Promise<boolean> {
  if (!publicKeyBase64 || !record.signature || !record.bundleHash) return false;
  try {
    const actual = await calculateHash(bundleText);
    if (actual !== record.bundleHash) {
      log.warn(`Bundle hash mismatch: expected ${record.bundleHash}, got ${actual}`);
      return false;
    }
    const key = await subtle().importKey('spki', decodeBase64(publicKeyBase64), { name: 'Ed25519' }, false, ['verify']);
    return await subtle().verify({ name: 'Ed25519' }, key, decodeBase64(record.signature), new TextEncoder().encode(signingPayload(record)));
  } catch (error) {
    log.warn('Signature verification failed:', error);
    return false;
  }
}
