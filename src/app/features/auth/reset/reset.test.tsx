/** @vitest-environment jsdom */
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ClientConfigProvider } from '../../../shared/config/ClientConfigContext';
import { AuthServerProvider } from '../AuthServerContext';
import { ResetPasswordScreen } from './ResetPasswordScreen';

type Answer = { status: number; body: unknown };
const fetchMock = vi.fn<typeof fetch>();
let passwordAnswers: Answer[] = [];
let tokenAnswers: Answer[] = [];

beforeEach(() => {
  passwordAnswers = [];
  tokenAnswers = [];
  fetchMock.mockReset();
  fetchMock.mockImplementation(async (input) => {
    const url = String(input);
    const reply = (a: Answer) => new Response(JSON.stringify(a.body), { status: a.status });
    if (url.endsWith('/versions')) return reply({ status: 200, body: { versions: ['v1.11'] } });
    if (url.endsWith('/v3/login')) return reply({ status: 200, body: { flows: [{ type: 'm.login.password' }] } });
    if (url.endsWith('/requestToken')) return reply(tokenAnswers.shift() ?? { status: 200, body: { sid: 'SID1' } });
    if (url.endsWith('/account/password')) return reply(passwordAnswers.shift()!);
    throw new TypeError(`unexpected ${url}`);
  });
  vi.stubGlobal('fetch', fetchMock);
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

const bodies = (path: string) =>
  fetchMock.mock.calls.filter(([input]) => String(input).endsWith(path)).map(([, init]) => JSON.parse(String(init?.body)) as Record<string, any>);

function mount() {
  const router = createMemoryRouter(
    [
      {
        path: '/reset-password',
        element: (
          <AuthServerProvider>
            <ResetPasswordScreen email="alice@example.org" />
          </AuthServerProvider>
        ),
      },
      { path: '/login', element: <p>login page</p> },
    ],
    { initialEntries: ['/reset-password'] },
  );
  render(
    <ClientConfigProvider value={{}}>
      <RouterProvider router={router} />
    </ClientConfigProvider>,
  );
  return router;
}

async function fillAndSubmit(password = 'new-pw', confirmation = password) {
  fireEvent.change(await screen.findByLabelText('New Password'), { target: { value: password } });
  fireEvent.change(screen.getByLabelText('Confirm Password'), { target: { value: confirmation } });
  fireEvent.click(screen.getByRole('button', { name: 'Reset Password' }));
}

describe('password reset', () => {
  it('sends nothing while the passwords differ', async () => {
    mount();
    await fillAndSubmit('one', 'two');
    expect(screen.getByText('Passwords do not match.')).toBeTruthy();
    expect(bodies('/requestToken')).toHaveLength(0);
  });

  it('shows a failed first token request under the e-mail field', async () => {
    tokenAnswers = [{ status: 400, body: { errcode: 'M_THREEPID_NOT_FOUND', error: 'Email not found' } }];
    mount();
    await fillAndSubmit();
    expect(await screen.findByText('M_THREEPID_NOT_FOUND: Email not found')).toBeTruthy();
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('counts send attempts with one secret, keeps the stage on a 401 with an error, then resets', async () => {
    passwordAnswers = [
      { status: 401, body: { flows: [{ stages: ['m.login.email.identity'] }], session: 'UIA1', errcode: 'M_UNAUTHORIZED', error: 'Unable to get validated threepid' } },
      { status: 200, body: {} },
    ];
    const router = mount();
    await fillAndSubmit();
    expect(await screen.findByRole('dialog', { name: 'Verification Request Sent' })).toBeTruthy();
    expect(screen.getByText('Step 1/1')).toBeTruthy();
    expect(screen.getByText('Please check your email "alice@example.org" and validate before continuing further.')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'Send Verification Email' }));
    await screen.findByRole('dialog', { name: 'Verification Request Sent' });
    const [first, second] = bodies('/requestToken');
    expect(first).toMatchObject({ email: 'alice@example.org', send_attempt: 1 });
    expect(second).toMatchObject({ email: 'alice@example.org', send_attempt: 2, client_secret: first.client_secret });

    fireEvent.click(screen.getByRole('button', { name: 'Continue' }));
    expect(await screen.findByText('M_UNAUTHORIZED: Unable to get validated threepid')).toBeTruthy();
    const creds = { sid: 'SID1', client_secret: first.client_secret };
    expect(bodies('/account/password')[0]).toEqual({
      auth: { type: 'm.login.email.identity', threepid_creds: creds, threepidCreds: creds },
      new_password: 'new-pw',
      logout_devices: false,
    });

    fireEvent.click(screen.getByRole('button', { name: 'Continue' }));
    expect(await screen.findByText('Password has been reset successfully. Please login with your new password.')).toBeTruthy();
    expect(bodies('/account/password')[1].auth).toMatchObject({ session: 'UIA1' });
    fireEvent.click(screen.getByRole('button', { name: 'Login' }));
    await screen.findByText('login page');
    expect(router.state.location.search).toBe('?email=alice%40example.org');
  });

  it('repeats once with the new password when a 401 carries no error', async () => {
    passwordAnswers = [
      { status: 401, body: { flows: [{ stages: ['m.login.email.identity'] }], session: 'UIA1' } },
      { status: 200, body: {} },
    ];
    mount();
    await fillAndSubmit();
    fireEvent.click(await screen.findByRole('button', { name: 'Continue' }));
    await screen.findByText('Password has been reset successfully. Please login with your new password.');
    expect(bodies('/account/password')[1].auth).toEqual({
      type: 'm.login.password',
      identifier: { type: 'm.id.thirdparty', medium: 'email', address: 'alice@example.org' },
      password: 'new-pw',
    });
  });

  it('closes the stage and shows any other failure above the button', async () => {
    passwordAnswers = [{ status: 400, body: { errcode: 'M_WEAK_PASSWORD', error: 'Password is too weak' } }];
    mount();
    await fillAndSubmit();
    fireEvent.click(await screen.findByRole('button', { name: 'Continue' }));
    expect(await screen.findByText('M_WEAK_PASSWORD: Password is too weak')).toBeTruthy();
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });

  it('offers a new send after a failed one, and asks for an address when there is none', async () => {
    tokenAnswers = [{ status: 200, body: { sid: 'SID1' } }, { status: 500, body: { errcode: 'M_UNKNOWN', error: 'SMTP down' } }];
    mount();
    await fillAndSubmit();
    fireEvent.click(await screen.findByRole('button', { name: 'Send Verification Email' }));
    const failed = await screen.findByRole('dialog', { name: 'M_UNKNOWN' });
    expect(failed.textContent).toContain('SMTP down');
    fireEvent.change(within(failed).getByLabelText('Email'), { target: { value: ' ' } });
    fireEvent.click(within(failed).getByRole('button', { name: 'Send Verification Email' }));
    expect(await screen.findByRole('dialog', { name: 'Provide Email' })).toBeTruthy();
    expect(screen.getByText('Please provide email to send verification request.')).toBeTruthy();
  });
});
