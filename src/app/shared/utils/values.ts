// Small checks and clean-ups of values that come from outside (JSON answers,
// stored settings, typed addresses).

/** A plain object: not null, not an array. */
export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** "https://hs.example//" → "https://hs.example". */
export function stripTrailingSlashes(url: string): string {
  return url.replace(/\/+$/, '');
}
