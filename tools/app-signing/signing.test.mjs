import { describe, expect, it } from 'vitest';
import { bundleHash, generateSigningKey, signBundle, signingPayload, verifyRecord } from './signing.mjs';

describe('store signing', () => {
  it('makes Ed25519 keys as Base64 SPKI (44 bytes) and PKCS#8', () => {
    const key = generateSigningKey();
    expect(Buffer.from(key.publicKey, 'base64')).toHaveLength(44);
    expect(key.publicKey).toHaveLength(60);
    expect(Buffer.from(key.privateKey, 'base64')).toHaveLength(48);
    expect(key.keyId).toMatch(/^store-[0-9a-f]{16}$/);
  });

  it('signs the compact JSON of the record and verifies only the same bytes with the same key', () => {
    const key = generateSigningKey();
    const record = signBundle({ appId: 'io.a.b', version: '1.2.3', bundle: 'export default 1;\n', key, signedAt: 'then' });
    expect(record).toMatchObject({ appId: 'io.a.b', version: '1.2.3', bundleHash: bundleHash('export default 1;\n'), keyId: key.keyId, signedAt: 'then' });
    expect(signingPayload(record)).toBe(`{"appId":"io.a.b","version":"1.2.3","bundleHash":"${record.bundleHash}"}`);
    expect(verifyRecord('export default 1;\n', record, key.publicKey)).toBe(true);
    expect(verifyRecord('export default 2;\n', record, key.publicKey)).toBe(false);
    expect(verifyRecord('export default 1;\n', record, generateSigningKey().publicKey)).toBe(false);
    const bare = signBundle({ appId: 'io.a.b', bundle: 'x', key, omitVersion: true });
    expect('version' in bare).toBe(false);
    expect(verifyRecord('x', bare, key.publicKey)).toBe(true);
  });
});
