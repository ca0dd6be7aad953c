import { isRecord } from '../../shared/utils/values';
import { UIACancelledError, type AuthData, type AuthDict, type UIAAction } from './types';

/**
 * The authentication state of a failed request: a 401 whose body lists
 * flows. A 401 without flows (an expired access token) is an ordinary failure.
 */
export function authDataFromError(error: unknown): AuthData | null {
  if (!isRecord(error) && !(error instanceof Error)) return null;
  const e = error as { httpStatus?: unknown; data?: unknown };
  if (e.httpStatus !== 401 || !isRecord(e.data) || !Array.isArray(e.data.flows)) return null;
  return e.data as AuthData;
}

/**
 * Wraps a protected request. `perform` runs with each authentication
 * dictionary; success resolves, another 401 hands back the next state, any
 * other failure rejects (and fails the callback). Cancelling rejects.
 */
export function makeUIAAction<T>(
  authData: AuthData,
  perform: (auth?: AuthDict) => Promise<T>,
  resolve: (result: T) => void,
  reject: (error: unknown) => void,
): UIAAction<T> {
  return {
    authData,
    callback: async (auth) => {
      let result: T;
      try {
        result = await perform(auth);
      } catch (err) {
        const next = authDataFromError(err);
        if (next) return { status: 'auth', authData: next };
        reject(err);
        throw err;
      }
      resolve(result);
      return { status: 'done', result };
    },
    cancelCallback: () => reject(new UIACancelledError()),
  };
}
