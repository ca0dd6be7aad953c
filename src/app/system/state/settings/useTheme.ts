import { useEffect, useState } from 'react';
import { UI_CONFIG_CLASSES } from '../../../shared/ui/config';
import { useSettingsStore } from './store';
import { applyBodyAppearance, bodyAppearance, DARK_THEME, themeFor, type Theme } from './theme';

const LIGHT_QUERY = '(prefers-color-scheme: light)';

function prefersLight(): boolean {
  return typeof window !== 'undefined' && typeof window.matchMedia === 'function' && window.matchMedia(LIGHT_QUERY).matches;
}

/** Whether the system asks for a light scheme, followed live. */
export function useSystemPrefersLight(): boolean {
  const [light, setLight] = useState(prefersLight);
  useEffect(() => {
    if (typeof window.matchMedia !== 'function') return;
    const query = window.matchMedia(LIGHT_QUERY);
    const onChange = () => setLight(query.matches);
    onChange();
    query.addEventListener('change', onChange);
    return () => query.removeEventListener('change', onChange);
  }, []);
  return light;
}

/** Applies the user's theme and monochrome choice to the body (signed-in screens). */
export function useAuthenticatedTheme(): Theme {
  const themeMode = useSettingsStore((s) => s.settings.themeMode);
  const monochromeMode = useSettingsStore((s) => s.settings.monochromeMode);
  const systemLight = useSystemPrefersLight();
  const theme = themeFor(themeMode, systemLight);
  useEffect(() => {
    applyBodyAppearance(document.body, bodyAppearance(UI_CONFIG_CLASSES, theme, { monochromeMode }));
  }, [theme, monochromeMode]);
  return theme;
}

/** The signed-out screens always use the dark theme without a filter. */
export function useUnauthenticatedTheme(): Theme {
  useEffect(() => {
    applyBodyAppearance(document.body, bodyAppearance(UI_CONFIG_CLASSES, DARK_THEME, null));
  }, []);
  return DARK_THEME;
}
