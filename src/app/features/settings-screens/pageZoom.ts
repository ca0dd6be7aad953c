// The page zoom setting: the root text size scales every size the UI gives
// relative to it.
import { useEffect } from 'react';
import { useSettingsStore } from '../../system/state/settings';

/** The root text size for a zoom percentage, or null to leave the web view's default. */
export function rootFontSize(pageZoom: unknown, defaultPx: number): string | null {
  if (typeof pageZoom !== 'number' || !Number.isFinite(pageZoom) || pageZoom <= 0 || pageZoom === 100) return null;
  return `${(defaultPx * pageZoom) / 100}px`;
}

/** The web view's default text size, read with the root's own size cleared. */
function defaultRootSize(root: HTMLElement): number {
  const saved = root.style.fontSize;
  root.style.fontSize = '';
  const px = parseFloat(getComputedStyle(root).fontSize) || 16;
  root.style.fontSize = saved;
  return px;
}

/** Applies `pageZoom` while mounted and whenever it changes. */
export function usePageZoom(): void {
  const pageZoom = useSettingsStore((state) => state.settings.pageZoom);
  useEffect(() => {
    const root = document.documentElement;
    const size = rootFontSize(pageZoom, defaultRootSize(root));
    root.style.fontSize = size ?? '';
    return () => {
      root.style.fontSize = '';
    };
  }, [pageZoom]);
}

export function PageZoom(): null {
  usePageZoom();
  return null;
}
