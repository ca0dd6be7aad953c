// Time labels of the chat area: the short time column and the day dividers.
import type { Translate } from './text';

export const DAY_MS = 86_400_000;
export const WEEK_MS = 604_800_000;

function startOfLocalDay(ts: number): number {
  const d = new Date(ts);
  d.setHours(0, 0, 0, 0);
  return d.getTime();
}

/** Local calendar days from `ts` to `now` (0 = same day, 1 = yesterday). */
export function localDaysAgo(ts: number, now: number): number {
  // Rounding absorbs the hour that daylight-saving changes add or remove.
  return Math.round((startOfLocalDay(now) - startOfLocalDay(ts)) / DAY_MS);
}

export function isSameLocalDay(a: number, b: number): boolean {
  return startOfLocalDay(a) === startOfLocalDay(b);
}

/** "HH:mm" on a 24-hour clock, local time. */
export function formatClockTime(ts: number): string {
  const d = new Date(ts);
  return `${String(d.getHours()).padStart(2, '0')}:${String(d.getMinutes()).padStart(2, '0')}`;
}

function dayAndMonth(ts: number, month: 'short' | 'long', locale: string): string {
  const d = new Date(ts);
  return `${d.getDate()} ${new Intl.DateTimeFormat(locale, { month }).format(d)}`;
}

/**
 * The short time label: "HH:mm" today, "Yesterday", the short weekday within
 * the last 7 days, else the day and short month ("5 Mar").
 */
export function formatTime(timestamp: number, t: Translate, now: number = Date.now(), locale = 'en'): string {
  const days = localDaysAgo(timestamp, now);
  if (days <= 0) return formatClockTime(timestamp);
  if (days === 1) return t('timeline.yesterday');
  if (now - timestamp < WEEK_MS) return new Intl.DateTimeFormat(locale, { weekday: 'short' }).format(new Date(timestamp));
  return dayAndMonth(timestamp, 'short', locale);
}

/** The day divider label: "Today", "Yesterday" or the day and long month ("5 March"). */
export function formatDayDivider(timestamp: number, t: Translate, now: number = Date.now(), locale = 'en'): string {
  const days = localDaysAgo(timestamp, now);
  if (days === 0) return t('timeline.today');
  if (days === 1) return t('timeline.yesterday');
  return dayAndMonth(timestamp, 'long', locale);
}
