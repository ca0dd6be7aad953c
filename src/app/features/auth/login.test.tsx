/** @vitest-environment jsdom */
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ClientConfigProvider } from '../../shared/config/ClientConfigContext';
import type { ClientConfig } from '../../shared/config/clientConfig';
import { resolveHomeserverApiBase } from '../../shared/config/homeserver';
import { AFTER_LOGIN_REDIRECT_KEY } from '../../shared/routes/afterLoginRedirect';

const setFallbackSession = vi.fn<(...args: unknown[]) => Promise<void>>();
vi.mock('../../system/session/session', () => ({
  setFallbackSession: (...args: unknown[]) => setFallbackSession(...args),
  SESSION_ITEM_KEYS: { accessToken: 'veyra_access_token' },
}));

const { AuthServerProvider } = await import('./AuthServerContext');
const { LoginScreen } = await import('./LoginScreen');
const { passwordLogin } = await import('./login');

type Answer = { status?: number; body?: unknown } | 'network';
const fetchMock = vi.fn<typeof fetch>();
let answers: Array<[RegExp, Answer]> = [];

function serve(routes: Array<[RegExp, Answer]>) {
  answers = routes;
}

beforeEach(() => {
  fetchMock.mockReset();
  fetchMock.mockImplementation(async (input, init) => {
    const url = String(input);
    const method = init?.method ?? 'GET';
    const hit = answers.find(([pattern]) => pattern.test(`${method} ${url}`));
    if (!hit) throw new TypeError(`unexpected request ${method} ${url}`);
    const answer = hit[1];
    if (answer === 'network') throw new TypeError('Failed to fetch');
    return new Response(JSON.stringify(answer.body ?? {}), { status: answer.status ?? 200 });
  });
  vi.stubGlobal('fetch', fetchMock);
  setFallbackSession.mockReset();
  setFallbackSession.mockResolvedValue(undefined);
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  sessionStorage.clear();
  localStorage.clear();
});

const requested = () => fetchMock.mock.calls.map(([input, init]) => `${init?.method ?? 'GET'} ${String(input)}`);
const bodyOf = (n: number) => JSON.parse(String(fetchMock.mock.calls[n][1]?.body)) as Record<string, unknown>;
const OK_LOGIN = { access_token: 'syt_1', device_id: 'DEV', user_id: '@alice:example.org', refresh_token: 'r1', expires_in_ms: 300000 };

describe('password login against a typed user id', () => {
  const config: ClientConfig = { homeserver: { options: ['example.org'], allowed: ['example.org', 'other.org', 'moved.org'] } };

  it('never contacts a server the configuration does not allow', async () => {
    await expect(
      passwordLogin({ config, baseUrl: 'https://example.org', user: '@mallory:evil.org', password: 'pw', deviceName: 'D' }),
    ).rejects.toMatchObject({ kind: 'ServerNotAllowed' });
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('without a discovery document logs in at "https://" plus the server name, with the local part', async () => {
    serve([
      [/GET https:\/\/other\.org\/\.well-known\/matrix\/client$/, { status: 404 }],
      [/GET https:\/\/other\.org\/_matrix\/client\/versions$/, { body: { versions: ['v1.11'] } }],
      [/POST https:\/\/other\.org\/_matrix\/client\/v3\/login$/, { body: OK_LOGIN }],
    ]);
    const result = await passwordLogin({ config, baseUrl: 'https://example.org', user: '@alice:other.org', password: 'pw', deviceName: 'D' });
    expect(result.baseUrl).toBe('https://other.org');
    expect(bodyOf(2)).toMatchObject({ identifier: { type: 'm.id.user', user: 'alice' }, refresh_token: true });
  });

  it('follows a discovery document to its base URL', async () => {
    serve([
      [/well-known/, { body: { 'm.homeserver': { base_url: 'https://matrix.moved.org/' } } }],
      [/GET https:\/\/matrix\.moved\.org\/_matrix\/client\/versions$/, { body: { versions: ['v1.11'] } }],
      [/POST https:\/\/matrix\.moved\.org\/_matrix\/client\/v3\/login$/, { body: OK_LOGIN }],
    ]);
    const result = await passwordLogin({ config, baseUrl: 'https://example.org', user: '@alice:moved.org', password: 'pw', deviceName: 'D' });
    expect(result.baseUrl).toBe('https://matrix.moved.org');
  });

  it.each([
    ['a foreign scheme', { body: { 'm.homeserver': { base_url: 'ftp://moved.org' } } }, false],
    ['a broken document', { status: 500 }, false],
    ['a server that is not a homeserver', { status: 404 }, true],
  ])('fails with InvalidServer for %s', async (_name, wellKnown, versionsAsked) => {
    serve([
      [/well-known/, wellKnown],
      [/versions$/, { body: '<html>' }],
    ]);
    await expect(
      passwordLogin({ config, baseUrl: 'https://example.org', user: '@alice:moved.org', password: 'pw', deviceName: 'D' }),
    ).rejects.toMatchObject({ kind: 'InvalidServer' });
    expect(requested().some((r) => r.includes('/versions'))).toBe(versionsAsked);
    expect(requested().some((r) => r.includes('/login'))).toBe(false);
  });
});

describe('login screen', () => {
  const server = 'example.org';
  const base = resolveHomeserverApiBase(server);
  const config: ClientConfig = { homeserver: { options: [server], allowed: [server] } };
  const homeserver = (login: Answer, flows = [{ type: 'm.login.password' }, { type: 'm.login.token' }]): Array<[RegExp, Answer]> => [
    [/versions$/, { body: { versions: ['v1.11'] } }],
    [/GET .*\/v3\/login$/, { body: { flows } }],
    [/POST .*\/v3\/login$/, login],
  ];

  function mount(initialEntry = '/login', props: { loginToken?: string } = {}) {
    const router = createMemoryRouter(
      [
        {
          path: '/login',
          element: (
            <AuthServerProvider>
              <LoginScreen {...props} />
            </AuthServerProvider>
          ),
        },
        { path: '/im', element: <p>messenger</p> },
        { path: '/im/room', element: <p>the room</p> },
      ],
      { initialEntries: [initialEntry] },
    );
    render(
      <ClientConfigProvider value={config}>
        <RouterProvider router={router} />
      </ClientConfigProvider>,
    );
    return router;
  }

  async function signIn(user = 'alice', password = 'pw') {
    fireEvent.change(await screen.findByLabelText('Username or Email'), { target: { value: user } });
    fireEvent.change(screen.getByLabelText('Password'), { target: { value: password } });
    fireEvent.click(screen.getByRole('button', { name: 'Sign In' }));
  }

  it('stores the session at the chosen origin and goes to the return path, forgetting it', async () => {
    serve(homeserver({ body: OK_LOGIN }));
    sessionStorage.setItem(AFTER_LOGIN_REDIRECT_KEY, '/im/room');
    const router = mount();
    await signIn();
    await screen.findByText('the room');
    expect(setFallbackSession).toHaveBeenCalledWith('syt_1', 'DEV', '@alice:example.org', base, 'r1');
    expect(sessionStorage.getItem(AFTER_LOGIN_REDIRECT_KEY)).toBeNull();
    expect(router.state.location.pathname).toBe('/im/room');
    const login = `${base}/_matrix/client/v3/login`;
    expect(bodyOf(requested().indexOf(`POST ${login}`))).toMatchObject({ initial_device_display_name: 'Veyra Web Client', refresh_token: true });
    // The browser's check of that POST was made while the password was typed, by a GET with the same header.
    const early = fetchMock.mock.calls.findIndex(
      ([input, init]) => String(input) === login && init?.method === 'GET' && (init.headers as Record<string, string> | undefined)?.['Content-Type'] === 'application/json',
    );
    expect(early).toBeGreaterThanOrEqual(0);
    expect(early).toBeLessThan(requested().indexOf(`POST ${login}`));
  });

  it('refuses an expiring session without a refresh token and stores nothing', async () => {
    serve(homeserver({ body: { ...OK_LOGIN, refresh_token: undefined } }));
    mount();
    await signIn();
    expect(await screen.findByText('The server returned an expiring session without a refresh token.')).toBeTruthy();
    expect(setFallbackSession).not.toHaveBeenCalled();
  });

  it('keeps the user on the form when the session cannot be stored', async () => {
    serve(homeserver({ body: OK_LOGIN }));
    setFallbackSession.mockRejectedValue(new Error('WebCrypto is not available'));
    const router = mount();
    await signIn();
    expect(await screen.findByText('Could not securely save this session. Check browser storage and try again.')).toBeTruthy();
    expect(router.state.location.pathname).toBe('/login');
  });

  it('shows deactivation rather than bad credentials for a 403 with M_USER_DEACTIVATED', async () => {
    serve(homeserver({ status: 403, body: { errcode: 'M_USER_DEACTIVATED', error: 'This account has been deactivated' } }));
    mount();
    await signIn();
    expect(await screen.findByText('This account has been deactivated.')).toBeTruthy();
  });

  it('waits a minute after a 429 without a server wait and blocks submitting meanwhile', async () => {
    serve(homeserver({ status: 429, body: { errcode: 'M_LIMIT_EXCEEDED' } }));
    mount();
    await signIn();
    const button = await screen.findByRole('button', { name: 'Try again in 60s' });
    expect(screen.getByText('Too many attempts. Please try again in 60s.')).toBeTruthy();
    expect(button).toHaveProperty('disabled', true);
    fireEvent.submit(button.closest('form')!);
    expect(requested().filter((r) => r.startsWith('POST'))).toHaveLength(1);
  });

  it('says when the server has no password login', async () => {
    serve(homeserver({ body: OK_LOGIN }, [{ type: 'm.login.sso' }]));
    mount();
    expect(
      await screen.findByText('This client does not support login on "example.org" homeserver. Password based login method not found.'),
    ).toBeTruthy();
  });

  it('runs a token login once and shows its failure in the "Token Login" box', async () => {
    serve(homeserver({ status: 403, body: { errcode: 'M_FORBIDDEN', error: 'Invalid login token' } }));
    mount('/login', { loginToken: 'bad' });
    expect(await screen.findByText('Invalid login token.')).toBeTruthy();
    expect(screen.getByText('Token Login')).toBeTruthy();
    const posts = fetchMock.mock.calls.filter(([, init]) => init?.method === 'POST');
    expect(posts).toHaveLength(1);
    expect(JSON.parse(String(posts[0][1]?.body))).toMatchObject({ type: 'm.login.token', token: 'bad' });
    // The password form stays available below the box.
    expect(screen.getByLabelText('Username or Email')).toBeTruthy();
  });

  it('shows the connection failures in place', async () => {
    serve([[/versions$/, 'network']]);
    mount();
    expect(await screen.findByText('Failed to connect. Server is unavailable at this moment.')).toBeTruthy();
    cleanup();
    serve([
      [/versions$/, { body: { versions: [] } }],
      [/GET .*\/v3\/login$/, { status: 500, body: { errcode: 'M_UNKNOWN' } }],
    ]);
    mount();
    expect(await screen.findByText('Failed to get authentication information.')).toBeTruthy();
  });
});
