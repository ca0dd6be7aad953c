import { afterEach, describe, expect, it, vi } from 'vitest';
import { loadLoginPage, setLoginPageHref } from './loginPage';

function fakeLocation(href: string) {
  return { href, replace: vi.fn(), reload: vi.fn() } as unknown as Location & { replace: ReturnType<typeof vi.fn>; reload: ReturnType<typeof vi.fn> };
}

afterEach(() => setLoginPageHref('/login'));

describe('loading the login page', () => {
  it.each([
    { name: 'history routing', loginHref: '/login', from: 'https://app.example/im', to: 'https://app.example/login', reload: false },
    { name: 'hash routing at "/"', loginHref: '#/login', from: 'https://app.example/#/im', to: 'https://app.example/#/login', reload: true },
    { name: 'hash routing under a basename', loginHref: '#/veyra/login', from: 'https://app.example/app/#/veyra/im?x=1', to: 'https://app.example/app/#/veyra/login', reload: true },
  ])('$name loads $to as a new page', ({ loginHref, from, to, reload }) => {
    setLoginPageHref(loginHref);
    const location = fakeLocation(from);
    loadLoginPage(location);
    expect(location.replace).toHaveBeenCalledWith(to);
    expect(location.reload).toHaveBeenCalledTimes(reload ? 1 : 0);
  });
});
