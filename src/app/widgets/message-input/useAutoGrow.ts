import { useLayoutEffect } from 'react';

/** The field starts one line high and grows with its text up to eight lines; beyond that it scrolls. */
export const FIELD_MIN_HEIGHT_PX = 40;
export const FIELD_MAX_HEIGHT_PX = 192;

export function useAutoGrow(field: HTMLTextAreaElement | null, value: string): void {
  useLayoutEffect(() => {
    if (!field) return;
    field.style.height = 'auto';
    const height = Math.min(FIELD_MAX_HEIGHT_PX, Math.max(FIELD_MIN_HEIGHT_PX, field.scrollHeight));
    field.style.height = `${height}px`;
    field.style.overflowY = field.scrollHeight > FIELD_MAX_HEIGHT_PX ? 'auto' : 'hidden';
  }, [field, value]);
}
