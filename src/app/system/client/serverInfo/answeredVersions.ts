// The homeserver's "/versions" answer as this page last received it (the
// login screen asks before it offers the form). A start right after the login
// uses it instead of asking the same question again on the critical path.
// Kept in memory only: a new page asks again. Nothing of the messenger is
// imported, so the login route can record answers without loading it.

import { stripTrailingSlashes } from '../../../shared/utils/values';

/** How long an answer counts as current: a login form left open longer is checked again. */
export const ANSWERED_VERSIONS_MAX_AGE_MS = 10 * 60_000;

interface Answered {
  baseUrl: string;
  body: unknown;
  at: number;
}

let answered: Answered | null = null;

/** Keeps the raw answer of a successful "/versions" request to `baseUrl`. */
export function noteAnsweredVersions(baseUrl: string, body: unknown, now: number = Date.now()): void {
  answered = { baseUrl: stripTrailingSlashes(baseUrl), body, at: now };
}

/** The raw answer `baseUrl` gave this page within the last `maxAgeMs`, or undefined. */
export function recentVersionsAnswer(baseUrl: string, now: number = Date.now(), maxAgeMs: number = ANSWERED_VERSIONS_MAX_AGE_MS): unknown {
  if (!answered || answered.baseUrl !== stripTrailingSlashes(baseUrl)) return undefined;
  const age = now - answered.at;
  return age >= 0 && age <= maxAgeMs ? answered.body : undefined;
}

/** Forgets the answer (logout, tests). */
export function forgetAnsweredVersions(): void {
  answered = null;
}
