export type ScreenSize = 'Desktop' | 'Tablet' | 'Mobile';

export const DESKTOP_MIN_WIDTH = 1124; // exclusive
export const TABLET_MIN_WIDTH = 750; // exclusive

export function screenSizeForWidth(width: number): ScreenSize {
  if (width > DESKTOP_MIN_WIDTH) return 'Desktop';
  if (width > TABLET_MIN_WIDTH) return 'Tablet';
  return 'Mobile';
}
