// Theme records and the body classes they put on the page.
import type { Settings, ThemeMode } from './settings';

export interface Theme {
  id: 'veyra-theme-dark' | 'veyra-theme-light';
  classNames: readonly string[];
}

export const DARK_THEME: Theme = { id: 'veyra-theme-dark', classNames: ['veyra-theme-dark', 'dark', 'code-theme-dark'] };
export const LIGHT_THEME: Theme = { id: 'veyra-theme-light', classNames: ['veyra-theme-light', 'light', 'code-theme-light'] };

export const MONOCHROME_FILTER = 'grayscale(100%)';

/** "system" follows the colour-scheme preference; dark when it cannot be told. */
export function themeFor(mode: ThemeMode | string | undefined, systemPrefersLight: boolean): Theme {
  if (mode === 'light') return LIGHT_THEME;
  if (mode === 'system') return systemPrefersLight ? LIGHT_THEME : DARK_THEME;
  return DARK_THEME;
}

export interface BodyAppearance {
  classNames: string[];
  filter: string;
}

export function bodyAppearance(
  uiClasses: readonly string[],
  theme: Theme,
  settings: Pick<Settings, 'monochromeMode'> | null,
): BodyAppearance {
  return {
    classNames: [...uiClasses, ...theme.classNames],
    filter: settings?.monochromeMode ? MONOCHROME_FILTER : '',
  };
}

export function applyBodyAppearance(body: HTMLElement, appearance: BodyAppearance): void {
  body.className = appearance.classNames.join(' ');
  body.style.filter = appearance.filter;
}
