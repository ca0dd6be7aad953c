// Hooks over the engine's verification requests.
import { useEffect, useState } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import {
  CryptoEvent,
  VerificationPhase,
  VerificationRequestEvent,
  VerifierEvent,
  type ShowSasCallbacks,
  type VerificationRequest,
} from 'matrix-js-sdk/lib/crypto-api';
import { isDeviceTrusted } from './rules';

/** Calls `onRequest` with every verification request the engine reports as received. */
export function useVerificationRequestReceived(client: MatrixClient, onRequest: (request: VerificationRequest) => void): void {
  useEffect(() => {
    const listener = (request: VerificationRequest) => onRequest(request);
    client.on(CryptoEvent.VerificationRequestReceived, listener);
    return () => {
      client.removeListener(CryptoEvent.VerificationRequestReceived, listener);
    };
  }, [client, onRequest]);
}

/** The request's phase, kept current. */
export function useVerificationRequestPhase(request: VerificationRequest): VerificationPhase {
  const [phase, setPhase] = useState(request.phase);
  useEffect(() => {
    setPhase(request.phase);
    const onChange = () => setPhase(request.phase);
    request.on(VerificationRequestEvent.Change, onChange);
    return () => {
      request.off(VerificationRequestEvent.Change, onChange);
    };
  }, [request]);
  return phase;
}

const verifying = new WeakSet<object>();

/**
 * Once the request has a verifier: listens for the emoji it shows and starts
 * the exchange (once per verifier). Ends with the dialog.
 */
export function useSasData(request: VerificationRequest): ShowSasCallbacks | null {
  const [sas, setSas] = useState<ShowSasCallbacks | null>(null);
  useEffect(() => {
    let attached: NonNullable<VerificationRequest['verifier']> | undefined;
    const onShowSas = (callbacks: ShowSasCallbacks) => setSas(callbacks);
    const attach = () => {
      const verifier = request.verifier;
      if (!verifier || attached === verifier) return;
      attached?.off(VerifierEvent.ShowSas, onShowSas);
      attached = verifier;
      verifier.on(VerifierEvent.ShowSas, onShowSas);
      const shown = verifier.getShowSasCallbacks();
      if (shown) setSas(shown);
      if (!verifying.has(verifier)) {
        verifying.add(verifier);
        verifier.verify().catch((error: unknown) => console.warn('[Verification] Verification failed:', error instanceof Error ? error.message : error));
      }
    };
    attach();
    request.on(VerificationRequestEvent.Change, attach);
    return () => {
      request.off(VerificationRequestEvent.Change, attach);
      attached?.off(VerifierEvent.ShowSas, onShowSas);
    };
  }, [request]);
  return sas;
}

/** Whether a phase ends the request. */
export function isFinished(phase: VerificationPhase): boolean {
  return phase === VerificationPhase.Done || phase === VerificationPhase.Cancelled;
}

/** Whether this device is verified. Read once; unknown or unreadable counts as not verified. */
export async function readOwnDeviceTrust(client: MatrixClient): Promise<boolean> {
  const crypto = client.getCrypto();
  const deviceId = client.getDeviceId();
  if (!crypto || !deviceId) return false;
  try {
    return isDeviceTrusted(await crypto.getDeviceVerificationStatus(client.getSafeUserId(), deviceId));
  } catch (error) {
    console.warn('Failed to check device verification:', error);
    return false;
  }
}

/** This device's verification, for the composer's device status. */
export function useDeviceVerification(client: MatrixClient): { isDeviceVerified: boolean } {
  const [verified, setVerified] = useState(false);
  useEffect(() => {
    let live = true;
    const read = () => void readOwnDeviceTrust(client).then((v) => live && setVerified(v));
    read();
    // A later unlock or verification changes it; the engine says so.
    const onTrust = (userId: string) => userId === client.getUserId() && read();
    client.on(CryptoEvent.UserTrustStatusChanged, onTrust);
    client.on(CryptoEvent.KeysChanged, read);
    return () => {
      live = false;
      client.removeListener(CryptoEvent.UserTrustStatusChanged, onTrust);
      client.removeListener(CryptoEvent.KeysChanged, read);
    };
  }, [client]);
  return { isDeviceVerified: verified };
}
