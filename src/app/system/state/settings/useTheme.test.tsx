/** @vitest-environment jsdom */
import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

type Listener = () => void;

function mockColourScheme(light: boolean) {
  const listeners = new Set<Listener>();
  const query = {
    get matches() {
      return light;
    },
    addEventListener: (_: string, l: Listener) => listeners.add(l),
    removeEventListener: (_: string, l: Listener) => listeners.delete(l),
  };
  vi.stubGlobal('matchMedia', () => query);
  return {
    set(next: boolean) {
      light = next;
      listeners.forEach((l) => l());
    },
  };
}

beforeEach(() => {
  localStorage.clear();
  vi.resetModules();
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('authenticated theme', () => {
  it('follows the system colour scheme live in "system" mode and applies monochrome', async () => {
    localStorage.setItem('veyra_web_settings', JSON.stringify({ themeMode: 'system' }));
    const scheme = mockColourScheme(false);
    const { useAuthenticatedTheme } = await import('./useTheme');
    const { useSettingsStore } = await import('./store');
    function Probe() {
      useAuthenticatedTheme();
      return null;
    }
    render(<Probe />);
    expect(document.body.className).toBe('veyra-ui veyra-theme-dark dark code-theme-dark');
    act(() => scheme.set(true));
    expect(document.body.className).toBe('veyra-ui veyra-theme-light light code-theme-light');
    act(() => useSettingsStore.getState().update({ ...useSettingsStore.getState().settings, monochromeMode: true }));
    expect(document.body.style.filter).toBe('grayscale(100%)');
  });

  it('useSetting writes the whole record and notifies readers', async () => {
    mockColourScheme(false);
    const { useSetting } = await import('./store');
    let setter: ((v: boolean | ((c: boolean) => boolean)) => void) | null = null;
    const seen: boolean[] = [];
    function Probe() {
      const [value, set] = useSetting('sendOnEnter');
      setter = set;
      seen.push(value);
      return null;
    }
    render(<Probe />);
    act(() => setter!((current) => !current));
    expect(seen).toEqual([true, false]);
    expect(JSON.parse(localStorage.getItem('veyra_web_settings')!)).toMatchObject({ sendOnEnter: false, pageZoom: 100 });
  });
});
