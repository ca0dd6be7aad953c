// Widths of a resizable panel: what a stored width is worth and how far it may go.

/** Where a panel's width is kept: this prefix and the panel's name. */
export const PANEL_WIDTH_KEY_PREFIX = 'veyra-panel-width-';

/** A stored width counts only when it is a whole number within the limits. */
export function parseStoredPanelWidth(stored: string | null, min: number, max: number, fallback: number): number {
  if (stored === null || !/^-?\d+$/.test(stored.trim())) return fallback;
  const width = Number(stored.trim());
  return width >= min && width <= max ? width : fallback;
}

export function clampWidth(width: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, Math.round(width)));
}
