// The `crypto` member of the host interface: device keys and trust from the
// client's crypto engine, the raw operations when the runtime supplies an
// extended adapter (this client supplies none), and the app's secure store.
import { DeviceVerification, type MatrixClient } from 'matrix-js-sdk';
import type { AppSecureStore } from './secureStore';

export interface DeviceKeys {
  deviceId: string;
  userId: string;
  displayName?: string;
  ed25519Key: string;
  curve25519Key: string;
  verified: 'verified' | 'unverified' | 'blocked';
  lastSeen?: number;
}

export interface UserVerificationInfo {
  userId: string;
  verified: 'verified' | 'unverified' | 'unknown';
  crossSigned: boolean;
  masterKey?: string;
  devices: DeviceKeys[];
}

export interface EncryptRequest { data: string | Uint8Array; roomId: string }
export interface EncryptResult { ciphertext: string; sessionId: string; senderKey: string; algorithm: 'megolm' }
export interface DecryptRequest { ciphertext: string; roomId: string; senderKey: string; sessionId: string }
export interface DecryptResult { plaintext: string; senderVerified: boolean; senderId: string; senderDeviceId: string }
export interface SignRequest { data: string | Uint8Array; algorithm?: 'ed25519' }
export interface SignResult { signature: string; deviceId: string; userId: string; algorithm: 'ed25519'; publicKey: string }
export interface VerifyRequest { data: string | Uint8Array; signature: string; userId: string; deviceId?: string; algorithm?: string }
export interface VerifyResult { valid: boolean; signerVerified: boolean; signerDeviceId?: string; error?: string }

/** The five engine operations the raw operations need. */
export interface ExtendedCryptoAdapter {
  encryptMessage?(roomId: string, text: string): Promise<{ ciphertext: string; session_id: string; sender_key: string }>;
  decryptEvent?(event: { type: string; content: Record<string, unknown>; room_id: string }): Promise<{
    clearEvent: { content: { body?: unknown }; sender?: string };
    senderVerified?: boolean;
    senderDeviceId?: string;
  }>;
  signObject?(object: { data: string }): Promise<{ signatures: Record<string, Record<string, string>> }>;
  verifySignature?(object: { data: string }, signature: string, publicKey: string): Promise<boolean>;
  getDeviceInfo?(userId: string, deviceId: string): Promise<{ keys: Record<string, string>; verified: boolean } | null | undefined>;
}

export interface AppCryptoApi {
  getDeviceKeys(userId: string): Promise<DeviceKeys[]>;
  getUserVerification(userId: string): Promise<UserVerificationInfo>;
  encrypt(request: EncryptRequest): Promise<EncryptResult>;
  decrypt(request: DecryptRequest): Promise<DecryptResult>;
  sign(request: SignRequest): Promise<SignResult>;
  verify(request: VerifyRequest): Promise<VerifyResult>;
  secureStore: AppSecureStore;
}

export interface AppCryptoDeps {
  client: MatrixClient;
  gate(permission: string): void;
  confirm(operation: 'decrypt' | 'sign', details: { roomId?: string; payloadSize?: number }): Promise<boolean>;
  secureStore: AppSecureStore;
  adapter?: ExtendedCryptoAdapter | null;
}

const asText = (data: string | Uint8Array) => (typeof data === 'string' ? data : new TextDecoder().decode(data));
const byteLength = (data: string | Uint8Array) => (typeof data === 'string' ? new TextEncoder().encode(data).length : data.byteLength);

/** "N B", "N.N KB" or "N.N MB", as the confirmation dialog writes sizes. */
export function formatPayloadSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1_048_576) return `${Math.round((bytes / 1024) * 10) / 10} KB`;
  return `${Math.round((bytes / 1_048_576) * 10) / 10} MB`;
}

export function createAppCrypto({ client, gate, confirm, secureStore, adapter = null }: AppCryptoDeps): AppCryptoApi {
  const engine = () => {
    const crypto = client.getCrypto();
    if (!crypto) throw new Error('Crypto not available');
    return crypto;
  };

  async function deviceKeys(userId: string): Promise<DeviceKeys[]> {
    const devices = (await engine().getUserDeviceInfo([userId])).get(userId);
    if (!devices) return [];
    return [...devices.values()].map((device) => {
      const keys: DeviceKeys = {
        deviceId: device.deviceId,
        userId,
        ed25519Key: device.getFingerprint() ?? '',
        curve25519Key: device.getIdentityKey() ?? '',
        verified: device.verified === DeviceVerification.Verified ? 'verified' : 'unverified',
      };
      if (device.displayName) keys.displayName = device.displayName;
      return keys;
    });
  }

  const unsupported = (name: string) => new Error(`${name} is not supported by this runtime`);

  return {
    async getDeviceKeys(userId) {
      gate('crypto.keys.public');
      return deviceKeys(userId);
    },
    async getUserVerification(userId) {
      gate('crypto.read');
      const status = await engine().getUserVerificationStatus(userId);
      const crossSigned = status.isCrossSigningVerified();
      return { userId, verified: crossSigned ? 'verified' : 'unverified', crossSigned, devices: await deviceKeys(userId) };
    },
    async encrypt(request) {
      gate('crypto.encrypt');
      if (!adapter?.encryptMessage) throw unsupported('crypto.encrypt');
      if (!client.getRoom(request.roomId)) throw new Error('Room not found');
      const out = await adapter.encryptMessage(request.roomId, asText(request.data));
      return { ciphertext: out.ciphertext, sessionId: out.session_id, senderKey: out.sender_key, algorithm: 'megolm' };
    },
    async decrypt(request) {
      gate('crypto.decrypt');
      if (!adapter?.decryptEvent) throw unsupported('crypto.decrypt');
      if (!(await confirm('decrypt', { roomId: request.roomId, payloadSize: String(request.ciphertext ?? '').length }))) {
        throw new Error('User denied crypto.decrypt');
      }
      const out = await adapter.decryptEvent({
        type: 'm.room.encrypted',
        content: { algorithm: 'm.megolm.v1.aes-sha2', ciphertext: request.ciphertext, session_id: request.sessionId, sender_key: request.senderKey },
        room_id: request.roomId,
      });
      return {
        plaintext: String(out.clearEvent.content.body ?? ''),
        senderVerified: out.senderVerified ?? false,
        senderId: out.clearEvent.sender ?? '',
        senderDeviceId: out.senderDeviceId ?? '',
      };
    },
    async sign(request) {
      gate('crypto.sign');
      if (!adapter?.signObject) throw unsupported('crypto.sign');
      if (!(await confirm('sign', { payloadSize: byteLength(request.data) }))) throw new Error('User denied crypto.sign');
      const signed = await adapter.signObject({ data: asText(request.data) });
      const deviceId = client.getDeviceId();
      const userId = client.getUserId();
      if (!deviceId || !userId) throw new Error('Session has no device identity to sign with');
      const own = await engine().getOwnDeviceKeys();
      const signature = signed.signatures[userId]?.[`ed25519:${deviceId}`];
      if (!signature) throw new Error('Runtime returned no signature for the own device key');
      return { signature, deviceId, userId, algorithm: 'ed25519', publicKey: own.ed25519 };
    },
    async verify(request) {
      gate('crypto.verify');
      if (!adapter?.verifySignature || !adapter.getDeviceInfo) throw unsupported('crypto.verify');
      try {
        if (!request.deviceId) return { valid: false, signerVerified: false, error: 'Signer device ID is required' };
        const info = await adapter.getDeviceInfo(request.userId, request.deviceId);
        if (!info) return { valid: false, signerVerified: false, error: 'Device not found' };
        const key = info.keys[`ed25519:${request.deviceId}`];
        if (!key) return { valid: false, signerVerified: false, error: 'Device has no signing key' };
        const valid = await adapter.verifySignature({ data: asText(request.data) }, request.signature, key);
        return { valid, signerVerified: info.verified, signerDeviceId: request.deviceId };
      } catch (error) {
        return { valid: false, signerVerified: false, error: error instanceof Error && error.message ? error.message : 'Verification failed' };
      }
    },
    secureStore: {
      get: async (key) => {
        gate('crypto.secureStore');
        return secureStore.get(String(key));
      },
      set: async (key, value, expiresIn) => {
        gate('crypto.secureStore');
        return secureStore.set(String(key), value, expiresIn);
      },
      remove: async (key) => {
        gate('crypto.secureStore');
        return secureStore.remove(String(key));
      },
      clear: async () => {
        gate('crypto.secureStore');
        return secureStore.clear();
      },
    },
  };
}
