// Password reset through an e-mail confirmation (Client-Server API).
import { isRecord } from '../../../shared/utils/values';
import { requestJson } from '../../../system/client/http';
import { StageType, type AuthDict } from '../../uia';

/** A fresh secret for one reset: letters and digits only, as the API allows. */
export function newClientSecret(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(24));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

export async function requestPasswordEmailToken(baseUrl: string, email: string, clientSecret: string, sendAttempt: number): Promise<string> {
  const { data } = await requestJson(`${baseUrl}/_matrix/client/v3/account/password/email/requestToken`, {
    method: 'POST',
    json: { email, client_secret: clientSecret, send_attempt: sendAttempt },
  });
  if (!isRecord(data) || typeof data.sid !== 'string') throw new Error('The homeserver did not start an e-mail validation');
  return data.sid;
}

export async function changePassword(baseUrl: string, auth: AuthDict, newPassword: string): Promise<void> {
  await requestJson(`${baseUrl}/_matrix/client/v3/account/password`, {
    method: 'POST',
    json: { auth, new_password: newPassword, logout_devices: false },
  });
}

export function emailIdentityAuth(sid: string, clientSecret: string, session?: string): AuthDict {
  const creds = { sid, client_secret: clientSecret };
  // Some servers still read the older camel-case member.
  return { type: StageType.EmailIdentity, threepid_creds: creds, threepidCreds: creds, ...(session !== undefined ? { session } : {}) };
}

export function passwordAfterEmailAuth(email: string, newPassword: string): AuthDict {
  return { type: StageType.Password, identifier: { type: 'm.id.thirdparty', medium: 'email', address: email }, password: newPassword };
}

interface ServerErrorLike {
  errcode?: unknown;
  data?: unknown;
  message?: unknown;
}

/** The server's error code and text from a failed request. */
export function serverError(error: unknown): { errcode?: string; text?: string; message?: string } {
  const e = (typeof error === 'object' && error !== null ? error : {}) as ServerErrorLike;
  const data = isRecord(e.data) ? e.data : {};
  const errcode = typeof e.errcode === 'string' ? e.errcode : typeof data.errcode === 'string' ? data.errcode : undefined;
  const text = typeof data.error === 'string' ? data.error : undefined;
  const message = typeof e.message === 'string' && e.message ? e.message : undefined;
  return { errcode, text, message };
}

/** "M_CODE: server text", or the fallback when the server gave no code. */
export function serverErrorText(error: unknown, fallback: string): string {
  const { errcode, text } = serverError(error);
  return errcode ? `${errcode}: ${text ?? fallback}` : fallback;
}
