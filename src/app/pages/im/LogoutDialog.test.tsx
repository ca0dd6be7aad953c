/** @vitest-environment jsdom */
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { LogoutDialog } from './LogoutDialog';

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function deferred() {
  let resolve!: () => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<void>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe('logout confirmation', () => {
  it('runs the logout once; cancel does nothing while it runs; the dialog closes when it ends', async () => {
    const run = deferred();
    const logout = vi.fn(() => run.promise);
    const onClose = vi.fn();
    render(<LogoutDialog open onClose={onClose} logout={logout} />);
    expect(screen.getByRole('alertdialog', { name: 'Log out?' })).toBeTruthy();
    expect(screen.getByText('You will need to sign in again to access your chats.')).toBeTruthy();

    const confirm = screen.getByRole('button', { name: 'Log out' });
    fireEvent.click(confirm);
    fireEvent.click(confirm);
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
    expect(logout).toHaveBeenCalledTimes(1);
    expect(onClose).not.toHaveBeenCalled();

    await act(async () => run.resolve());
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('logs a failed logout and still closes', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const onClose = vi.fn();
    render(<LogoutDialog open onClose={onClose} logout={() => Promise.reject(new Error('offline'))} />);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Log out' })));
    expect(error).toHaveBeenCalledWith('Failed to logout:', expect.any(Error));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('"Cancel" closes without logging out', () => {
    const logout = vi.fn(() => Promise.resolve());
    const onClose = vi.fn();
    render(<LogoutDialog open onClose={onClose} logout={logout} />);
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(logout).not.toHaveBeenCalled();
  });
});
