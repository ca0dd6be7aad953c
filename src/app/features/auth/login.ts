// Password and token login against the Client-Server API, with the failure
// kinds the screens tell apart, and storing the resulting session.
import type { ClientConfig } from '../../shared/config/clientConfig';
import { clientAllowedServer } from '../../shared/config/homeserver';
import { isRecord } from '../../shared/utils/values';
import { requestJson } from '../../system/client/http';
import { setFallbackSession } from '../../system/session/session';
import { discoverHomeserver } from './discovery';
import { checkHomeserverVersions } from './homeserverApi';
import { classifyLoginIdentifier, passwordLoginBody, tokenLoginBody, type LoginBody } from './identity';

export type LoginErrorKind =
  | 'ServerNotAllowed'
  | 'InvalidServer'
  | 'InvalidRequest'
  | 'RateLimited'
  | 'UserDeactivated'
  | 'Forbidden'
  | 'RefreshUnavailable'
  | 'Unknown';

/** A failed login; the kind is also its error code. */
export class LoginError extends Error {
  readonly kind: LoginErrorKind;
  readonly errcode: LoginErrorKind;
  /** The server's wait, for `RateLimited`. */
  readonly retryAfterMs?: number;

  constructor(kind: LoginErrorKind, options: { retryAfterMs?: number; cause?: unknown } = {}) {
    super(kind, options.cause === undefined ? undefined : { cause: options.cause });
    this.name = 'LoginError';
    this.kind = kind;
    this.errcode = kind;
    if (options.retryAfterMs !== undefined) this.retryAfterMs = options.retryAfterMs;
  }
}

interface FailureLike {
  httpStatus?: unknown;
  errcode?: unknown;
  data?: unknown;
}

/** Maps a failed login request to its kind, in this order: 400, 429, deactivated, 403, anything else. */
export function classifyLoginFailure(error: unknown): LoginError {
  if (error instanceof LoginError) return error;
  const e = (typeof error === 'object' && error !== null ? error : {}) as FailureLike;
  const data = isRecord(e.data) ? e.data : {};
  const errcode = typeof e.errcode === 'string' ? e.errcode : data.errcode;
  if (e.httpStatus === 400) return new LoginError('InvalidRequest', { cause: error });
  if (e.httpStatus === 429) {
    const wait = data.retry_after_ms;
    return new LoginError('RateLimited', { cause: error, retryAfterMs: typeof wait === 'number' ? wait : undefined });
  }
  if (errcode === 'M_USER_DEACTIVATED') return new LoginError('UserDeactivated', { cause: error });
  if (e.httpStatus === 403) return new LoginError('Forbidden', { cause: error });
  return new LoginError('Unknown', { cause: error });
}

export interface LoginResult {
  accessToken: string;
  deviceId: string;
  userId: string;
  refreshToken?: string;
  /** The API origin the login happened at; the session lives there. */
  baseUrl: string;
}

/** Checks a successful answer; an expiring token without a way to renew it is refused. */
export function readLoginResponse(body: unknown, baseUrl: string): LoginResult {
  if (!isRecord(body)) throw new LoginError('Unknown');
  const { access_token: accessToken, device_id: deviceId, user_id: userId, refresh_token: refreshToken } = body;
  if (typeof accessToken !== 'string' || !accessToken || typeof deviceId !== 'string' || !deviceId || typeof userId !== 'string' || !userId) {
    throw new LoginError('Unknown');
  }
  const hasRefresh = typeof refreshToken === 'string' && refreshToken !== '';
  if (body.expires_in_ms !== undefined && body.expires_in_ms !== null && !hasRefresh) throw new LoginError('RefreshUnavailable');
  return { accessToken, deviceId, userId, baseUrl, ...(hasRefresh ? { refreshToken } : {}) };
}

/** The address logins at `baseUrl` are sent to. */
export const loginEndpoint = (baseUrl: string): string => `${baseUrl}/_matrix/client/v3/login`;

/** One login request at `baseUrl`. */
export async function requestLogin(baseUrl: string, body: LoginBody): Promise<LoginResult> {
  let data: unknown;
  try {
    ({ data } = await requestJson(loginEndpoint(baseUrl), { method: 'POST', json: body }));
  } catch (err) {
    throw classifyLoginFailure(err);
  }
  return readLoginResponse(data, baseUrl);
}

/** The API origin of a typed user id's server, checked against the sign-in policy first. */
export async function resolveUserIdServer(config: ClientConfig, server: string): Promise<string> {
  // Never contact a server the configuration does not allow, not even for discovery.
  if (!clientAllowedServer(config, server)) throw new LoginError('ServerNotAllowed');
  const baseUrl = await discoverHomeserver(server);
  if (!baseUrl) throw new LoginError('InvalidServer');
  try {
    await checkHomeserverVersions(baseUrl);
  } catch (err) {
    throw new LoginError('InvalidServer', { cause: err });
  }
  return baseUrl;
}

export interface PasswordLoginInput {
  config: ClientConfig;
  /** API origin of the chosen server. */
  baseUrl: string;
  user: string;
  password: string;
  deviceName: string;
}

export async function passwordLogin({ config, baseUrl, user, password, deviceName }: PasswordLoginInput): Promise<LoginResult> {
  const identifier = classifyLoginIdentifier(user);
  const target = identifier.kind === 'matrixId' ? await resolveUserIdServer(config, identifier.server) : baseUrl;
  return requestLogin(target, passwordLoginBody(identifier, password, deviceName));
}

export function tokenLogin(baseUrl: string, token: string, deviceName: string): Promise<LoginResult> {
  return requestLogin(baseUrl, tokenLoginBody(token, deviceName));
}

/** Stores the session encrypted; a failure here means nothing was logged in locally. */
export class SessionStoreError extends Error {
  constructor(cause: unknown) {
    super('Could not store the session', { cause });
    this.name = 'SessionStoreError';
  }
}

export async function storeLoginSession(result: LoginResult): Promise<void> {
  try {
    await setFallbackSession(result.accessToken, result.deviceId, result.userId, result.baseUrl, result.refreshToken);
  } catch (err) {
    throw new SessionStoreError(err);
  }
}
