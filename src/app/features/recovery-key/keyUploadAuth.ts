// Authentication for uploading new cross-signing keys. The server asks for
// it only when keys are replaced, and a replacement changes secret storage
// and the device's keys before the upload. So the password is asked for
// first: a probe upload that the server must refuse once authenticated (its
// master key has no key in it) completes the authentication session, and the
// real upload then names that session. Cancelling at that point leaves the
// account exactly as it was. Servers that do not keep the session get the
// usual challenge during the upload.
import { ClientPrefix, Method, type AuthDict as SdkAuthDict, type MatrixClient, type UIAuthCallback } from 'matrix-js-sdk';
import { authDataFromError, makeUIAAction, UIACancelledError, type AuthData, type AuthDict, type UIAAction } from '../uia';
import { RecoveryError } from '../../system/crypto';

export const SIGNING_KEY_UPLOAD_PATH = '/keys/device_signing/upload';

/** Where a sequence shows (or, with null, clears) the pending authentication. */
export type ShowAuth = (action: UIAAction<unknown> | null) => void;

export interface KeyUploadAuthHost {
  show: ShowAuth;
  /** False once the screen that would draw the authentication is gone. */
  isLive: () => boolean;
  /** The failure when the screen is gone by the time the server asks. */
  goneMessage: string;
}

/** A master key that no server can store: it holds no key. */
function probeBody(userId: string): Record<string, unknown> {
  return { master_key: { user_id: userId, usage: ['master'], keys: {} } };
}

function httpStatus(error: unknown): number | undefined {
  const status = (error as { httpStatus?: unknown } | null)?.httpStatus;
  return typeof status === 'number' ? status : undefined;
}

/** Runs an action until it resolves or rejects, showing it meanwhile. */
function runAction<T>(host: KeyUploadAuthHost, first: AuthData, perform: (auth?: AuthDict) => Promise<T>): Promise<T> {
  if (!host.isLive()) return Promise.reject(new Error(host.goneMessage));
  return new Promise<T>((resolve, reject) => {
    const action = makeUIAAction<T>(
      first,
      perform,
      (result) => {
        host.show(null);
        resolve(result);
      },
      (error) => {
        host.show(null);
        reject(error instanceof UIACancelledError ? new RecoveryError('auth_cancelled') : error);
      },
    );
    host.show(action as UIAAction<unknown>);
  });
}

/**
 * Asks for authentication before anything changes. Resolves with the
 * authenticated session, or null when the server asked for none (a first
 * upload) or cannot be asked ahead.
 */
export async function authenticateKeyUpload(client: MatrixClient, host: KeyUploadAuthHost): Promise<string | null> {
  const userId = client.getSafeUserId();
  let session: string | undefined;
  const probe = async (auth?: AuthDict): Promise<void> => {
    try {
      await client.http.authedRequest(Method.Post, SIGNING_KEY_UPLOAD_PATH, undefined, { ...probeBody(userId), ...(auth ? { auth } : {}) }, { prefix: ClientPrefix.V3 });
    } catch (error) {
      const next = authDataFromError(error);
      if (next) {
        session = next.session ?? session;
        throw error;
      }
      // Authenticated, and the probe itself refused: exactly what was wanted.
      if (auth && httpStatus(error) !== undefined && httpStatus(error)! >= 400 && httpStatus(error)! < 500) return;
      throw error;
    }
  };
  let first: AuthData | null = null;
  try {
    await probe();
  } catch (error) {
    first = authDataFromError(error);
    if (!first) {
      // Refused without asking (no keys to replace, or validated first): nothing to do ahead.
      if (httpStatus(error) !== undefined) return null;
      throw error;
    }
  }
  if (!first) return null;
  session = first.session;
  await runAction(host, first, probe);
  return session ?? null;
}

/**
 * The engine's callback for the upload: with an authenticated session the
 * upload names it; otherwise (or when the server asks again) the challenge
 * is shown. Success clears any pending authentication.
 */
export function keyUploadAuthCallback(host: KeyUploadAuthHost, session: string | null): UIAuthCallback<void> {
  return async (makeRequest) => {
    const perform = (auth?: AuthDict) => makeRequest((auth ?? null) as SdkAuthDict | null);
    let first: AuthData | null;
    try {
      await perform(session ? { session } : undefined);
      host.show(null);
      return;
    } catch (error) {
      first = authDataFromError(error);
      if (!first) throw error;
    }
    await runAction(host, first, perform);
  };
}
