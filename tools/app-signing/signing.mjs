// Signing of app bundles for the store: an Ed25519 key pair (public key as
// Base64 SPKI DER, private key as Base64 PKCS#8 DER) and signature records
// over the compact JSON {"appId","version","bundleHash"}.
import { createHash, createPrivateKey, createPublicKey, generateKeyPairSync, sign, verify } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname } from 'node:path';

/** "sha256:" + lower-case hex of the bundle's bytes (a text is taken as UTF-8). */
export function bundleHash(bundle) {
  return `sha256:${createHash('sha256').update(typeof bundle === 'string' ? Buffer.from(bundle, 'utf8') : bundle).digest('hex')}`;
}

/** The text that is signed: appId, version, bundleHash in this order; absent values are left out. */
export function signingPayload({ appId, version, bundleHash: hash }) {
  const payload = {};
  if (appId !== undefined) payload.appId = appId;
  if (version !== undefined) payload.version = version;
  if (hash !== undefined) payload.bundleHash = hash;
  return JSON.stringify(payload);
}

const keyIdOf = (spki) => `store-${createHash('sha256').update(spki).digest('hex').slice(0, 16)}`;

export function generateSigningKey() {
  const { publicKey, privateKey } = generateKeyPairSync('ed25519');
  const spki = publicKey.export({ type: 'spki', format: 'der' });
  const pkcs8 = privateKey.export({ type: 'pkcs8', format: 'der' });
  return { publicKey: spki.toString('base64'), privateKey: pkcs8.toString('base64'), keyId: keyIdOf(spki) };
}

/** A key pair kept in `file` (created with mode 0600 when missing). */
export function loadOrCreateSigningKey(file) {
  if (existsSync(file)) {
    const key = JSON.parse(readFileSync(file, 'utf8'));
    if (key.publicKey && key.privateKey) return { keyId: keyIdOf(Buffer.from(key.publicKey, 'base64')), ...key };
  }
  const key = generateSigningKey();
  mkdirSync(dirname(file), { recursive: true });
  writeFileSync(file, JSON.stringify(key, null, 2), { mode: 0o600 });
  return key;
}

function privateKeyObject(key) {
  return createPrivateKey({ key: Buffer.from(key.privateKey, 'base64'), format: 'der', type: 'pkcs8' });
}

/**
 * The signature record of a bundle. `fields` may override what is signed
 * (tests sign records of another app id or without a version).
 */
export function signBundle({ appId, version, bundle, key, signedAt = new Date().toISOString(), omitVersion = false }) {
  const record = { appId, ...(omitVersion ? {} : { version }), bundleHash: bundleHash(bundle) };
  const signature = sign(null, Buffer.from(signingPayload(record), 'utf8'), privateKeyObject(key)).toString('base64');
  return { ...record, signature, keyId: key.keyId, signedAt };
}

/** Checks a record against a bundle and a Base64 SPKI key, as the client does. */
export function verifyRecord(bundle, record, publicKey) {
  if (bundleHash(bundle) !== record.bundleHash) return false;
  const keyObject = createPublicKey({ key: Buffer.from(publicKey, 'base64'), format: 'der', type: 'spki' });
  return verify(null, Buffer.from(signingPayload(record), 'utf8'), keyObject, Buffer.from(record.signature, 'base64'));
}
