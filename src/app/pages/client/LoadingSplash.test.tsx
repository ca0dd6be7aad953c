/** @vitest-environment jsdom */
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import type { MatrixClient } from 'matrix-js-sdk';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { CrashBoundary } from './CrashBoundary';
import { LoadingSplash, splashMessageKey } from './LoadingSplash';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('loading splash', () => {
  it.each([
    [0, 'common.starting_secure_session'],
    [4999, 'common.starting_secure_session'],
    [5000, 'common.establishing_encrypted_channels'],
    [9999, 'common.establishing_encrypted_channels'],
    [10000, 'common.syncing_your_data'],
    [60000, 'common.syncing_your_data'],
  ])('after %i ms shows %s', (elapsed, key) => {
    expect(splashMessageKey(elapsed)).toBe(key);
  });

  it('replaces its status line over time', () => {
    vi.useFakeTimers();
    render(<LoadingSplash client={null} />);
    const status = screen.getByRole('status');
    expect(status.textContent).toBe('Starting secure session');
    act(() => void vi.advanceTimersByTime(5000));
    expect(status.textContent).toBe('Establishing encrypted channels');
    act(() => void vi.advanceTimersByTime(5000));
    expect(status.textContent).toBe('Syncing your data');
  });

  it('says what a long start waits for, with Reload and Logout, instead of spinning on', () => {
    vi.useFakeTimers();
    render(<LoadingSplash client={null} slowReason="local-database" />);
    expect(screen.queryByTestId('client-slow-start')).toBeNull();
    act(() => void vi.advanceTimersByTime(20_000));
    const notice = screen.getByTestId('client-slow-start');
    expect(notice.textContent).toContain('Veyra is taking longer than usual to start.');
    expect(notice.textContent).toContain('If Veyra is open in another tab or window, close it there and reload this one.');
    expect([...notice.querySelectorAll('button')].map((b) => b.textContent)).toEqual(['Reload', 'Logout']);
  });

  it('offers "Clear Cache and Reload" only once the client exists', () => {
    const { rerender } = render(<LoadingSplash client={null} />);
    fireEvent.click(screen.getByRole('button', { name: 'More' }));
    expect(screen.getAllByRole('menuitem').map((item) => item.textContent)).toEqual(['Logout']);
    rerender(<LoadingSplash client={{} as MatrixClient} />);
    expect(screen.getAllByRole('menuitem').map((item) => item.textContent)).toEqual(['Clear Cache and Reload', 'Logout']);
  });
});

describe('crash boundary', () => {
  function Broken(): never {
    throw new Error('render failed');
  }

  it('replaces a messenger that throws while drawing by the dialog; Retry reloads', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const reload = vi.fn();
    const forget = vi.fn();
    render(
      <CrashBoundary reload={reload} forgetCrashedView={forget}>
        <Broken />
      </CrashBoundary>,
    );
    const dialog = screen.getByRole('alertdialog', { name: 'The messenger encountered an unexpected error. Reload it or sign out safely.' });
    expect(forget).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
    expect(reload).toHaveBeenCalledTimes(1);
    expect(dialog.querySelectorAll('button')).toHaveLength(2);
  });
});
