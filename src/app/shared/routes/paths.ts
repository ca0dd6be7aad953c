// Route paths of the client.
export const ROOT_PATH = '/';
export const LOGIN_PATH = '/login';
export const RESET_PASSWORD_PATH = '/reset-password';
export const REGISTER_PATH = '/register';
export const CLIENT_PATH = '/im';

/** Search parameters the login route passes on to its screen. */
export interface LoginSearchParams {
  username?: string;
  email?: string;
  loginToken?: string;
}

export interface ResetPasswordSearchParams {
  email?: string;
}

function pick<K extends string>(search: URLSearchParams, keys: readonly K[]): Partial<Record<K, string>> {
  const out: Partial<Record<K, string>> = {};
  for (const key of keys) {
    const value = search.get(key);
    if (value) out[key] = value;
  }
  return out;
}

export function loginSearchParams(search: URLSearchParams): LoginSearchParams {
  return pick(search, ['username', 'email', 'loginToken'] as const);
}

export function resetPasswordSearchParams(search: URLSearchParams): ResetPasswordSearchParams {
  return pick(search, ['email'] as const);
}

/** "/login?loginToken=…" and the like, for links and redirects. */
export function withSearch(path: string, params: Record<string, string | undefined>): string {
  const search = new URLSearchParams();
  for (const [k, v] of Object.entries(params)) if (v) search.set(k, v);
  const q = search.toString();
  return q ? `${path}?${q}` : path;
}
