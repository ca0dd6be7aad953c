/** @vitest-environment jsdom */
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SLIDING_SYNC_FEATURE } from '../../system/client/lifecycle/slidingSyncRules';
import { SLIDING_SYNC_SETTING_KEY, noteSettingAtStart, readSlidingSyncSetting } from '../../system/client/lifecycle/slidingSyncSetting';
import { resetServerInfo, setServerVersions } from '../../system/client/serverInfo';
import { SyncGroup } from './DataStoragePage';

beforeEach(() => {
  localStorage.clear();
  resetServerInfo();
  noteSettingAtStart(false);
});
afterEach(() => {
  cleanup();
  resetServerInfo();
});

const offering = (on: boolean) => setServerVersions({ versions: ['v1.11'], unstableFeatures: { [SLIDING_SYNC_FEATURE]: on } });

describe('the sliding sync switch', () => {
  it('is offered only while the homeserver advertises sliding sync', () => {
    render(<SyncGroup />);
    expect(screen.queryByRole('switch')).toBeNull();
    act(() => offering(false));
    expect(screen.queryByRole('switch')).toBeNull();
    act(() => offering(true));
    expect(screen.getByRole('switch', { name: 'Sliding sync' }).getAttribute('aria-checked')).toBe('false');
  });

  it('stores the choice, says it applies at the next start, and offers the reload until the value matches the running one', () => {
    offering(true);
    const reload = vi.fn();
    render(<SyncGroup reload={reload} />);
    expect(screen.queryByRole('button', { name: 'Reload now' })).toBeNull();
    fireEvent.click(screen.getByRole('switch', { name: 'Sliding sync' }));
    expect(readSlidingSyncSetting().enabled).toBe(true);
    expect(screen.getByRole('switch', { name: 'Sliding sync' }).getAttribute('aria-checked')).toBe('true');
    expect(screen.getByText('Reload Veyra to apply this change.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Reload now' }));
    expect(reload).toHaveBeenCalledTimes(1);
    // Back to the value the client started with: nothing to apply.
    fireEvent.click(screen.getByRole('switch', { name: 'Sliding sync' }));
    expect(localStorage.getItem(SLIDING_SYNC_SETTING_KEY)).toContain('"enabled":false');
    expect(screen.queryByRole('button', { name: 'Reload now' })).toBeNull();
  });
});
