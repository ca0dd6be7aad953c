// The device page's and the security summary's work with the server and the
// crypto engine. Whatever cannot be read counts as not verified.
import type { AuthDict, MatrixClient } from 'matrix-js-sdk';
import type { VerificationRequest } from 'matrix-js-sdk/lib/crypto-api';
import { applyRecoveryKey, checkRecoveryInput, readDefaultSecretStorageKey, readServerKeyBackup, RecoveryError, type RecoveryMethod } from '../../system/crypto';
import { isDeviceTrusted, readOwnDeviceTrust } from '../verification';
import { parseDevices, SECURITY_STATUS_DEFAULTS, type Device, type SecurityStatus } from './rules';

export async function loadDevices(client: MatrixClient): Promise<Device[]> {
  return parseDevices(await client.getDevices());
}

export interface CryptoStatus {
  thisDevice: 'verified' | 'unverified';
  secretStorageExists: boolean;
  /** Per device: cross-signing verified, or false when it could not be read. */
  trust: Record<string, boolean>;
}

/** This device's and every listed device's verification, one after the other. */
export async function loadCryptoStatus(client: MatrixClient, devices: readonly Device[]): Promise<CryptoStatus | null> {
  const crypto = client.getCrypto();
  if (!crypto) return null;
  const userId = client.getSafeUserId();
  const thisDevice = (await readOwnDeviceTrust(client)) ? 'verified' : 'unverified';
  let secretStorageExists = false;
  try {
    secretStorageExists = Boolean(await client.secretStorage.getDefaultKeyId());
  } catch {
    // Counts as none.
  }
  const trust: Record<string, boolean> = {};
  for (const device of devices) {
    try {
      const status = await crypto.getDeviceVerificationStatus(userId, device.device_id);
      trust[device.device_id] = status ? isDeviceTrusted({ crossSigningVerified: status.crossSigningVerified }) : false;
    } catch {
      trust[device.device_id] = false;
    }
  }
  return { thisDevice, secretStorageExists, trust };
}

/** Unlocks this device from the device page (its own wording for a missing passphrase). */
export async function performRecoveryVerification(client: MatrixClient, text: string, method: RecoveryMethod): Promise<void> {
  if (!client.getCrypto()) throw new RecoveryError('no_crypto');
  const key = await readDefaultSecretStorageKey(client);
  const checked = await checkRecoveryInput(client, key, method === 'key' ? text.trim() : text, method);
  await applyRecoveryKey(client, checked);
}

/** Logs out one device (DELETE with `auth`, empty without a dictionary) or several (POST with `auth` only when given). */
export async function logoutDevices(client: MatrixClient, deviceIds: readonly string[], auth: Record<string, unknown> | null): Promise<void> {
  if (deviceIds.length === 0) return;
  if (deviceIds.length === 1) await client.deleteDevice(deviceIds[0], (auth ?? {}) as AuthDict);
  else await client.deleteMultipleDevices([...deviceIds], (auth ?? undefined) as AuthDict | undefined);
}

/** Starts verifying another device of this user, after making sure the engine knows it. */
export async function requestOwnDeviceVerification(client: MatrixClient, deviceId: string): Promise<VerificationRequest> {
  const crypto = client.getCrypto();
  if (!crypto) throw new RecoveryError('no_crypto');
  const userId = client.getSafeUserId();
  await crypto.getUserDeviceInfo([userId], true);
  return crypto.requestDeviceVerification(userId, deviceId);
}

/** The security summary; anything unreadable keeps its default (off). */
export async function loadSecurityStatus(client: MatrixClient): Promise<SecurityStatus> {
  const crypto = client.getCrypto();
  if (!crypto) return { ...SECURITY_STATUS_DEFAULTS };
  try {
    const [deviceVerified, crossSigning, secretStorageReady, backup, devices] = await Promise.all([
      readOwnDeviceTrust(client),
      crypto.getCrossSigningStatus(),
      crypto.isSecretStorageReady(),
      readServerKeyBackup(client),
      loadDevices(client),
    ]);
    return {
      deviceVerified,
      crossSigningReady: crossSigning.publicKeysOnDevice,
      secretStorageReady,
      keyBackupEnabled: backup !== null,
      deviceCount: Math.max(1, devices.length),
    };
  } catch (error) {
    console.warn('Failed to load security status:', error);
    return { ...SECURITY_STATUS_DEFAULTS };
  }
}

/** Gives a device a new display name. */
export async function renameDevice(client: MatrixClient, deviceId: string, name: string): Promise<void> {
  await client.setDeviceDetails(deviceId, { display_name: name });
}
