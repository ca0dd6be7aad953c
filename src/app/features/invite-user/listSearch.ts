// The shared list search (invites, members, emoji): texts and query are
// compared without case and white space; matching runs in short slices so a
// long list never blocks the page, and reports what it found as it goes.

export const SEARCH_SLICE_MS = 8;
export const SEARCH_PAUSE_MS = 1;
export const SEARCH_MAX_RESULTS = 100;

/** Unicode NFKC, lower case, no white space. */
export function normalizeSearchText(text: string): string {
  return text.normalize('NFKC').toLowerCase().replace(/\s+/gu, '');
}

const isWordChar = (ch: string | undefined) => ch !== undefined && /[\p{L}\p{N}]/u.test(ch);

/**
 * The text without white space, and for each of its characters whether a
 * word starts before it or ends after it ("_", spaces and punctuation separate words).
 */
function compactWithBoundaries(text: string): { compact: string; startsWord: boolean[]; endsWord: boolean[] } {
  const chars = [...text.normalize('NFKC').toLowerCase()];
  let compact = '';
  const startsWord: boolean[] = [];
  const endsWord: boolean[] = [];
  chars.forEach((ch, i) => {
    if (/\s/u.test(ch)) return;
    for (let k = 0; k < ch.length; k++) {
      compact += ch[k];
      startsWord.push(k === 0 && (!isWordChar(chars[i - 1]) || !isWordChar(ch)));
      endsWord.push(k === ch.length - 1 && (!isWordChar(chars[i + 1]) || !isWordChar(ch)));
    }
  });
  return { compact, startsWord, endsWord };
}

/**
 * How well `query` (normalised) matches `text`: 0 for no match; else 1, plus
 * 2 for containing it, plus 4 when a match starts a word, plus 8 when a
 * match is a whole word. The best occurrence counts.
 */
export function searchScore(text: string, query: string): number {
  if (query === '') return 0;
  const { compact, startsWord, endsWord } = compactWithBoundaries(text);
  let at = compact.indexOf(query);
  if (at < 0) return 0;
  let best = 3;
  while (at >= 0) {
    const starts = startsWord[at];
    const ends = endsWord[at + query.length - 1];
    best = Math.max(best, 3 + (starts ? 4 : 0) + (starts && ends ? 8 : 0));
    at = compact.indexOf(query, at + 1);
  }
  return best;
}

export interface SearchHit<T> {
  item: T;
  text: string;
  score: number;
}

/** Higher score first; equal scores put the shorter text first. */
export function rankHits<T>(hits: readonly SearchHit<T>[]): SearchHit<T>[] {
  return [...hits].sort((a, b) => b.score - a.score || a.text.length - b.text.length);
}

export interface SliceClock {
  now(): number;
  /** Runs `fn` after `ms`; returns a cancel. */
  later(fn: () => void, ms: number): () => void;
}

const realClock: SliceClock = {
  now: () => performance.now(),
  later: (fn, ms) => {
    const timer = setTimeout(fn, ms);
    return () => clearTimeout(timer);
  },
};

/**
 * Searches `items` by `textOf` for `query` in slices of at most 8 ms with a
 * 1 ms pause between them. `onResults` gets the ranked hits so far after
 * every slice that found some, and once more at the end (`done`). Stops at
 * 100 hits; an empty query reports nothing found at once. Returns a cancel.
 */
export function searchInSlices<T>(
  items: readonly T[],
  textOf: (item: T) => string,
  rawQuery: string,
  onResults: (hits: SearchHit<T>[], done: boolean) => void,
  clock: SliceClock = realClock,
): () => void {
  const query = normalizeSearchText(rawQuery);
  if (query === '') {
    onResults([], true);
    return () => {};
  }
  const hits: SearchHit<T>[] = [];
  let index = 0;
  let cancelled = false;
  let cancelTimer = () => {};
  const slice = () => {
    if (cancelled) return;
    const started = clock.now();
    const before = hits.length;
    while (index < items.length && hits.length < SEARCH_MAX_RESULTS) {
      const item = items[index++];
      const text = textOf(item);
      const score = searchScore(text, query);
      if (score > 0) hits.push({ item, text, score });
      if (clock.now() - started >= SEARCH_SLICE_MS) break;
    }
    const done = index >= items.length || hits.length >= SEARCH_MAX_RESULTS;
    if (done) onResults(rankHits(hits), true);
    else {
      if (hits.length > before) onResults(rankHits(hits), false);
      cancelTimer = clock.later(slice, SEARCH_PAUSE_MS);
    }
  };
  slice();
  return () => {
    cancelled = true;
    cancelTimer();
  };
}
