export interface SigningKey {
  publicKey: string;
  privateKey: string;
  keyId: string;
}

export interface SignatureRecord {
  appId?: string;
  version?: string;
  bundleHash: string;
  signature: string;
  keyId: string;
  signedAt: string;
}

export function bundleHash(bundle: string | Uint8Array): string;
export function signingPayload(record: { appId?: string; version?: string; bundleHash?: string }): string;
export function generateSigningKey(): SigningKey;
export function loadOrCreateSigningKey(file: string): SigningKey;
export function signBundle(options: { appId: string; version?: string; bundle: string | Uint8Array; key: SigningKey; signedAt?: string; omitVersion?: boolean }): SignatureRecord;
export function verifyRecord(bundle: string | Uint8Array, record: SignatureRecord, publicKey: string): boolean;
