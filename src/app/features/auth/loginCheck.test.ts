import { describe, expect, it, vi } from 'vitest';
import { LOGIN_CHECK_REFRESH_MS, checkLoginEarly, loginCheckDue } from './loginCheck';
import { loginEndpoint } from './login';

describe("the login's early CORS check", () => {
  it.each<[string, number | null, number, boolean]>([
    ['the first keystroke', null, 1_000, true],
    ['typing on, just after a check', 1_000, 1_500, false],
    ['a check that is about to run out', 1_000, 1_000 + LOGIN_CHECK_REFRESH_MS, true],
    ['a clock set back', 5_000, 1_000, true],
  ])('%s: due %s', (_, lastAt, now, due) => {
    expect(loginCheckDue(lastAt, now)).toBe(due);
  });

  it("asks the login's own address with the login's header, and a failure goes nowhere", async () => {
    const fetchFn = vi.fn(async () => {
      throw new TypeError('Failed to fetch');
    });
    checkLoginEarly('https://hs.example', fetchFn as unknown as typeof fetch);
    expect(fetchFn).toHaveBeenCalledWith(loginEndpoint('https://hs.example'), { method: 'GET', headers: { 'Content-Type': 'application/json' } });
    await Promise.resolve();
    const throwing = vi.fn(() => {
      throw new Error('no fetch here');
    });
    expect(() => checkLoginEarly('https://hs.example', throwing as unknown as typeof fetch)).not.toThrow();
  });
});
