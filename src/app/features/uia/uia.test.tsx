/** @vitest-environment jsdom */
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { flowPosition, passwordStageError, pickSupportedFlow } from './flows';
import { authDataFromError, makeUIAAction } from './makeUIAAction';
import { UIAPrompt } from './UIAPrompt';
import { UIACancelledError, type AuthData, type AuthDict } from './types';

afterEach(cleanup);

const flows = (...stages: string[][]): AuthData => ({ flows: stages.map((s) => ({ stages: s })), session: 'S1' });
const challenge = (data: AuthData) => Object.assign(new Error('Unauthorized'), { httpStatus: 401, data });

describe('flow choice', () => {
  it.each([
    ['single sign-on first is preferred', flows(['m.login.sso'], ['m.login.password']), ['m.login.sso']],
    ['password when it comes first', flows(['m.login.password'], ['m.login.sso']), ['m.login.password']],
    ['skips a flow with an unsupported stage', flows(['m.login.recaptcha', 'm.login.password'], ['m.login.password']), ['m.login.password']],
    ['none when only unsupported stages are offered', flows(['m.login.recaptcha']), null],
    ['none without flows', {}, null],
  ])('%s', (_name, authData, stages) => {
    expect(pickSupportedFlow(authData)?.stages ?? null).toEqual(stages);
  });

  it('counts the step within the flow and ends when every stage is done', () => {
    const flow = { stages: ['m.login.password', 'm.login.sso'] };
    expect(flowPosition({ completed: [] }, flow)).toMatchObject({ current: 1, total: 2, stage: { type: 'm.login.password' } });
    expect(flowPosition({ completed: ['m.login.password'], session: 'S', params: { 'm.login.sso': { x: 1 } } }, flow)).toMatchObject({
      current: 2,
      total: 2,
      stage: { type: 'm.login.sso', session: 'S', info: { x: 1 } },
    });
    expect(flowPosition({ completed: ['m.login.password', 'm.login.sso'] }, flow)).toBeNull();
  });

  it.each([
    [undefined, undefined, null],
    ['M_UNAUTHORIZED', 'Unauthorized', null],
    ['M_FORBIDDEN', 'Invalid password', 'Invalid Password!'],
    ['M_LIMIT_EXCEEDED', 'Too many', 'M_LIMIT_EXCEEDED: Too many'],
  ])('password stage error for %s', (errorCode, error, shown) => {
    expect(passwordStageError({ errorCode, error }, 'Invalid Password!')).toBe(shown);
  });
});

describe('makeUIAAction', () => {
  it('hands back the next state on a 401 with flows, resolves on success', async () => {
    const next = { ...flows(['m.login.password']), errcode: 'M_FORBIDDEN' };
    const perform = vi.fn<(auth?: AuthDict) => Promise<string>>().mockRejectedValueOnce(challenge(next)).mockResolvedValueOnce('deleted');
    const resolve = vi.fn();
    const reject = vi.fn();
    const action = makeUIAAction(flows(['m.login.password']), perform, resolve, reject);
    await expect(action.callback({ type: 'm.login.password' })).resolves.toEqual({ status: 'auth', authData: next });
    expect(resolve).not.toHaveBeenCalled();
    await expect(action.callback({ type: 'm.login.password' })).resolves.toEqual({ status: 'done', result: 'deleted' });
    expect(resolve).toHaveBeenCalledWith('deleted');
    expect(reject).not.toHaveBeenCalled();
  });

  it('rejects and fails on other errors, including a 401 that is no challenge', async () => {
    for (const error of [Object.assign(new Error('boom'), { httpStatus: 500 }), challenge({ errcode: 'M_UNKNOWN_TOKEN' } as AuthData)]) {
      const reject = vi.fn();
      const action = makeUIAAction(flows(['m.login.password']), () => Promise.reject(error), vi.fn(), reject);
      await expect(action.callback()).rejects.toBe(error);
      expect(reject).toHaveBeenCalledWith(error);
    }
    expect(authDataFromError({ httpStatus: 401, data: { flows: [] } })).toEqual({ flows: [] });
  });

  it('rejects with a cancellation when cancelled', () => {
    const reject = vi.fn();
    makeUIAAction(flows(['m.login.password']), vi.fn(), vi.fn(), reject).cancelCallback();
    expect(reject.mock.calls[0][0]).toBeInstanceOf(UIACancelledError);
  });
});

describe('UIAPrompt', () => {
  function mount(first: AuthData, perform: (auth?: AuthDict) => Promise<unknown>) {
    const resolve = vi.fn();
    const reject = vi.fn();
    const action = makeUIAAction(first, perform, resolve, reject);
    render(<UIAPrompt action={action} userId="@alice:example.org" baseUrl="https://hs.example.org" unsupported={<p>not supported here</p>} />);
    return { resolve, reject };
  }

  it('shows the caller content when only unsupported stages are offered', () => {
    mount(flows(['m.login.recaptcha']), vi.fn());
    expect(screen.getByText('not supported here')).toBeTruthy();
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('shows the single sign-on stage when that flow comes first', () => {
    mount(flows(['m.login.sso'], ['m.login.password']), vi.fn());
    expect(screen.getByRole('dialog', { name: 'SSO Login' })).toBeTruthy();
    expect(screen.getByText('Step 1/1')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Continue with SSO' })).toBeTruthy();
  });

  it('asks for the password: no error on the first challenge, "Invalid Password!" after a wrong one, done after the right one', async () => {
    const perform = vi
      .fn<(auth?: AuthDict) => Promise<unknown>>()
      .mockRejectedValueOnce(challenge({ ...flows(['m.login.password']), session: 'S2', errcode: 'M_FORBIDDEN', error: 'Invalid password' }))
      .mockResolvedValueOnce({});
    const { resolve } = mount({ ...flows(['m.login.password']), errcode: 'M_UNAUTHORIZED', error: 'Unauthorized' }, perform);
    const dialog = screen.getByRole('dialog', { name: 'Account Password' });
    expect(dialog.textContent).not.toContain('Unauthorized');
    const field = screen.getByLabelText('Password');
    const submit = screen.getByRole('button', { name: 'Continue' });
    // An empty password is not submitted.
    fireEvent.click(submit);
    expect(perform).not.toHaveBeenCalled();

    fireEvent.change(field, { target: { value: 'wrong' } });
    fireEvent.click(submit);
    expect(await screen.findByText('Invalid Password!')).toBeTruthy();
    expect(perform.mock.calls[0][0]).toEqual({
      type: 'm.login.password',
      identifier: { type: 'm.id.user', user: '@alice:example.org' },
      password: 'wrong',
      session: 'S1',
    });

    fireEvent.change(field, { target: { value: 'right' } });
    fireEvent.click(screen.getByRole('button', { name: 'Continue' }));
    await waitFor(() => expect(resolve).toHaveBeenCalledWith({}));
    expect(perform.mock.calls[1][0]).toMatchObject({ password: 'right', session: 'S2' });
  });

  it('cancels from the overlay', () => {
    const { reject } = mount(flows(['m.login.password']), vi.fn());
    act(() => fireEvent.click(screen.getByRole('button', { name: 'Cancel authentication' })));
    expect(reject.mock.calls[0][0]).toBeInstanceOf(UIACancelledError);
  });
});
