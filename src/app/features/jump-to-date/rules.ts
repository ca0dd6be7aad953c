// Jump to date: the local midnight each choice stands for, and what the
// server's answer to "first event at or after" means for the form.

export type JumpChoice = 'lastWeek' | 'lastMonth' | 'beginning';

function localMidnight(year: number, month: number, day: number): number {
  return new Date(year, month, day).getTime();
}

/**
 * The target time of a quick choice, at local midnight: a week before
 * today, the first day of the previous calendar month, or 0 for the
 * beginning.
 */
export function jumpTargetTimestamp(choice: JumpChoice, now: Date): number {
  switch (choice) {
    case 'lastWeek':
      return localMidnight(now.getFullYear(), now.getMonth(), now.getDate() - 7);
    case 'lastMonth':
      return localMidnight(now.getFullYear(), now.getMonth() - 1, 1);
    case 'beginning':
      return 0;
  }
}

/** Today's local date as a date field writes it ("YYYY-MM-DD"). */
export function dateInputValue(date: Date): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/** Local midnight of a date field's value, or null when it is not a real calendar day. */
export function parseDateInput(value: string): number | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(value);
  if (!match) return null;
  const [year, month, day] = [Number(match[1]), Number(match[2]) - 1, Number(match[3])];
  const date = new Date(year, month, day);
  if (date.getFullYear() !== year || date.getMonth() !== month || date.getDate() !== day) return null;
  return date.getTime();
}

export type JumpOutcome = { kind: 'jump'; eventId: string } | { kind: 'none' } | { kind: 'failed' };

/** The form's result for the lookup's answer (`event_id`) or failure. */
export function jumpOutcome(result: { event_id?: unknown } | undefined, error?: unknown): JumpOutcome {
  if (error !== undefined) {
    const e = (typeof error === 'object' && error !== null ? error : {}) as { message?: unknown; errcode?: unknown; httpStatus?: unknown };
    const message = typeof e.message === 'string' ? e.message : String(error);
    if (message.includes('404') || message.includes('M_NOT_FOUND') || e.errcode === 'M_NOT_FOUND' || e.httpStatus === 404) return { kind: 'none' };
    return { kind: 'failed' };
  }
  const id = result?.event_id;
  return typeof id === 'string' && id.startsWith('$') ? { kind: 'jump', eventId: id } : { kind: 'none' };
}
