/** @vitest-environment jsdom */
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installedAppsRegistry, permissionStore, type VeyraSysApp } from '../../system/veyrasys-core';
import { InstallDialog } from './InstallDialog';
import { InstalledAppsList } from './InstalledAppsList';

afterEach(() => {
  cleanup();
  installedAppsRegistry.setState({ apps: {}, pinnedAppIds: [], archivedAppIds: [], matrixClient: null });
  permissionStore.getState().revokeAllPermissions('dev.sample.board');
});

const storeApp: VeyraSysApp = {
  id: 'dev.sample.board',
  name: 'Board',
  version: '1.0.0',
  type: 'provider',
  icon: '',
  author: 'Sample Labs',
  description: 'A board.',
  category: 'productivity',
  permissions: ['storage.read', 'network.fetch', 'storage.write', 'no.such.permission'],
};

describe('install dialog', () => {
  it('lists the known permissions by category in order of first appearance, with the provider notice and the developer', () => {
    render(<InstallDialog app={storeApp} onClose={() => undefined} />);
    const dialog = screen.getByRole('dialog', { name: 'Install App' });
    expect(within(dialog).getByText('Provider app — extends client functionality')).toBeTruthy();
    expect(within(dialog).getAllByRole('region').map((r) => r.getAttribute('aria-label'))).toEqual(['Storage', 'Network']);
    expect(within(within(dialog).getByRole('region', { name: 'Storage' })).getAllByRole('listitem').map((li) => li.textContent)).toEqual(['Read Storage', 'Write Storage']);
    expect(within(dialog).queryByText('no.such.permission')).toBeNull();
    expect(within(dialog).getByText('Developer: Sample Labs')).toBeTruthy();
  });

  it('says when nothing is requested', () => {
    render(<InstallDialog app={{ ...storeApp, type: 'standalone', permissions: [] }} onClose={() => undefined} />);
    expect(screen.getByText('No permissions requested')).toBeTruthy();
    expect(screen.queryByText('Provider app — extends client functionality')).toBeNull();
  });

  it('grants what the store lists, then installs, then closes', async () => {
    const onClose = vi.fn();
    render(<InstallDialog app={storeApp} onClose={onClose} />);
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Install' }));
    });
    expect(installedAppsRegistry.getState().isInstalled('dev.sample.board')).toBe(true);
    expect(permissionStore.getState().getPermissionStatus('dev.sample.board', 'network.fetch')).toBe('granted');
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

const record = (id: string, name: string, extra = {}) => ({ id, name, version: '1', icon: '', author: 'A', description: '', installedAt: 0, ...extra });

describe('installed list', () => {
  it('with its only app archived: "No installed apps" here, the app in the archive', () => {
    installedAppsRegistry.setState({ apps: { 'a.one': record('a.one', 'One') }, pinnedAppIds: [], archivedAppIds: ['a.one'] });
    const { unmount } = render(<InstalledAppsList selectedAppId={null} onOpen={() => undefined} />);
    expect(screen.getByText('No installed apps')).toBeTruthy();
    expect(screen.getByText('Browse AppStore to install apps')).toBeTruthy();
    expect(screen.getByText('1 app in archive')).toBeTruthy();
    unmount();
    render(<InstalledAppsList mode="archive" selectedAppId={null} onOpen={() => undefined} />);
    expect(screen.getByRole('list', { name: 'Archive' }).textContent).toContain('One');
  });

  it('searches by name or author; nothing found says so', () => {
    installedAppsRegistry.setState({ apps: { 'a.one': record('a.one', 'One'), 'b.two': record('b.two', 'Two', { author: 'Zed' }) } });
    render(<InstalledAppsList selectedAppId={null} onOpen={() => undefined} />);
    const search = screen.getByRole('searchbox', { name: 'Search installed apps' });
    fireEvent.change(search, { target: { value: 'zed' } });
    expect(screen.getAllByRole('listitem')).toHaveLength(1);
    fireEvent.change(search, { target: { value: 'nothing' } });
    expect(screen.getByText('No chats found')).toBeTruthy();
  });
});
