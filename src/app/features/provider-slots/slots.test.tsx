/** @vitest-environment jsdom */
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Room } from 'matrix-js-sdk';
import { navigationStore } from '../../system/state/navigation';
import { installedAppsRegistry } from '../../system/veyrasys-core';
import { providerStore } from '../../system/veyrasys-core/providers';
import { HeaderPanelButtons } from './HeaderPanelButtons';
import { useProviderAppIds, useStartAfterQuiet } from './ProviderAppsAutoLoader';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  for (const [appId, list] of providerStore.getState().chatHeaderInlinePanels) for (const p of list) providerStore.getState().unregisterChatHeaderInlinePanel(appId, p.id);
  installedAppsRegistry.setState({ apps: {}, pinnedAppIds: [], archivedAppIds: [] });
});

const room = { roomId: '!r:hs' } as Room;

describe('chat-header panel buttons', () => {
  it('show the panels of their place that are available in the room; a click opens compact or inline', () => {
    const s = providerStore.getState();
    s.registerChatHeaderInlinePanel('x.app', { id: 'c', title: 'Compact one', icon: 'NoSuchIcon', position: 'before_info', displayMode: 'compact' });
    s.registerChatHeaderInlinePanel('x.app', { id: 'i', title: 'Inline one', icon: 'Box', position: 'before_info', priority: 9 });
    s.registerChatHeaderInlinePanel('x.app', { id: 'h', title: 'Hidden here', icon: 'Box', position: 'before_info', isAvailable: (id) => id !== '!r:hs' });
    s.registerChatHeaderInlinePanel('y.app', { id: 'o', title: 'Other place', icon: 'Box', position: 'after_info' });
    const onOpenCompact = vi.fn();
    const openInline = vi.spyOn(navigationStore.getState(), 'openInlinePanel').mockImplementation(() => undefined);
    render(<HeaderPanelButtons room={room} position="before_info" openCompact={{ appId: 'x.app', panelId: 'c' }} onOpenCompact={onOpenCompact} />);

    expect(screen.getAllByRole('button').map((b) => b.getAttribute('aria-label'))).toEqual(['Inline one', 'Compact one']);
    const compact = screen.getByRole('button', { name: 'Compact one' });
    expect(compact.getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(compact);
    expect(onOpenCompact).toHaveBeenCalledWith('x.app', 'c');
    fireEvent.click(screen.getByRole('button', { name: 'Inline one' }));
    expect(openInline).toHaveBeenCalledWith('veyrasys-provider', { appId: 'x.app', panelId: 'i', roomId: '!r:hs' });
    openInline.mockRestore();
  });

  it('a panel registered while the header is shown gets its button without a room change', () => {
    render(<HeaderPanelButtons room={room} position="after_search" openCompact={null} onOpenCompact={() => undefined} />);
    expect(screen.queryByRole('button')).toBeNull();
    act(() => providerStore.getState().registerChatHeaderInlinePanel('x.app', { id: 'late', title: 'Late', icon: 'Box', position: 'after_search' }));
    expect(screen.getByRole('button', { name: 'Late' })).toBeTruthy();
  });
});

function Loader({ delay }: { delay: number }) {
  const ids = useProviderAppIds();
  const started = useStartAfterQuiet(ids.join('\n'), delay);
  return <p data-testid="loader">{started ? ids.join(',') || 'none' : 'waiting'}</p>;
}

const record = (id: string, type: string) => ({ id, name: id, version: '1', type, icon: '', author: '', description: '', installedAt: 0 });

describe('background loading of provider apps', () => {
  it('waits 1,500 ms after the last change of the list, then follows the list at once', () => {
    vi.useFakeTimers();
    render(<Loader delay={1500} />);
    const text = () => screen.getByTestId('loader').textContent;
    act(() => vi.advanceTimersByTime(1000));
    act(() => installedAppsRegistry.setState({ apps: { 'a.prov': record('a.prov', 'provider'), 'b.std': record('b.std', 'standalone') } }));
    act(() => vi.advanceTimersByTime(1000));
    expect(text()).toBe('waiting');
    act(() => vi.advanceTimersByTime(600));
    expect(text()).toBe('a.prov');
    act(() => installedAppsRegistry.setState({ apps: { ...installedAppsRegistry.getState().apps, 'c.prov': record('c.prov', 'provider') } }));
    expect(text()).toBe('a.prov,c.prov');
    act(() => installedAppsRegistry.setState({ archivedAppIds: ['a.prov'] }));
    expect(text()).toBe('c.prov');
  });
});
