// A login is a POST with a JSON body, so the browser first checks it with the
// homeserver (a CORS check): one more round trip at the moment the user
// waits. While the password is typed, a GET of the same address with the same
// header makes that check early (the server allows POST in its answer); the
// browser keeps it a few seconds, so "Sign In" goes straight out. The GET
// only asks for the login options, and its answer is dropped.
import { loginEndpoint } from './login';

/** Made again when the last check is older than this: browsers keep one 5 s when the server does not say. */
export const LOGIN_CHECK_REFRESH_MS = 4_000;

/** Whether to make the check now, the last one made at `lastAt` (null: none yet). */
export function loginCheckDue(lastAt: number | null, now: number): boolean {
  return lastAt === null || now < lastAt || now - lastAt >= LOGIN_CHECK_REFRESH_MS;
}

/** Makes the browser check a login to `baseUrl` now. Never fails. */
export function checkLoginEarly(baseUrl: string, fetchFn: typeof fetch = (input, init) => globalThis.fetch(input, init)): void {
  try {
    fetchFn(loginEndpoint(baseUrl), { method: 'GET', headers: { 'Content-Type': 'application/json' } })
      .then((response) => response.body?.cancel())
      .catch(() => undefined);
  } catch {
    // Only an optimisation: the login makes its own check.
  }
}
