// Look-alike characters folded to one form, as the Matrix library does for
// room names and display names (to tell apart names that only look alike).
// The library's table has some 6,300 entries; as an object it takes about
// half a MiB of the page's heap for as long as the page lives. Here the same
// table is packed into four strings at build time and searched by halves,
// giving the same results from a few dozen KiB.
//
// The table's keys are one or two UTF-16 code units, and no one-unit key
// starts a two-unit key, so at any position at most one key can match and a
// left-to-right scan finds exactly what the library's alternation finds.

export interface PackedHomoglyphs {
  /** One-unit keys, sorted by code unit. */
  one: string;
  /** Two-unit keys, sorted, two units each. */
  two: string;
  /** The replacements of `one`'s keys, then of `two`'s, one after the other. */
  values: string;
  /** Where each replacement starts in `values` (one code unit each), then where the last ends. */
  offsets: string;
}

/** Packs the look-alike table; throws on a table whose matches could depend on the keys' order. */
export function packHomoglyphs(table: Readonly<Record<string, string>>): PackedHomoglyphs {
  const keys = Object.keys(table);
  const ones = keys.filter((k) => k.length === 1).sort(byCodeUnits);
  const twos = keys.filter((k) => k.length === 2).sort(byCodeUnits);
  if (ones.length + twos.length !== keys.length) throw new Error('Look-alike keys longer than two code units');
  const single = new Set(ones);
  if (twos.some((k) => single.has(k[0]!))) throw new Error('A one-unit look-alike key starts a two-unit key');
  const values = [...ones, ...twos].map((k) => table[k]!);
  let at = 0;
  const offsets: number[] = [];
  for (const value of values) {
    offsets.push(at);
    at += value.length;
  }
  offsets.push(at);
  if (at > 0xffff) throw new Error('Look-alike replacements too long to pack');
  return { one: ones.join(''), two: twos.join(''), values: values.join(''), offsets: String.fromCharCode(...offsets) };
}

function byCodeUnits(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

/** The folding function of a packed table: `str` with every look-alike key replaced. */
export function homoglyphReplacer({ one, two, values, offsets }: PackedHomoglyphs): (str: string) => string {
  const oneCount = one.length;
  const twoCount = two.length / 2;
  const value = (index: number) => values.slice(offsets.charCodeAt(index), offsets.charCodeAt(index + 1));
  const findOne = (unit: number): number => {
    let lo = 0;
    let hi = oneCount - 1;
    while (lo <= hi) {
      const mid = (lo + hi) >>> 1;
      const at = one.charCodeAt(mid);
      if (at === unit) return mid;
      if (at < unit) lo = mid + 1;
      else hi = mid - 1;
    }
    return -1;
  };
  const findTwo = (pair: number): number => {
    let lo = 0;
    let hi = twoCount - 1;
    while (lo <= hi) {
      const mid = (lo + hi) >>> 1;
      const at = two.charCodeAt(2 * mid) * 0x10000 + two.charCodeAt(2 * mid + 1);
      if (at === pair) return mid;
      if (at < pair) lo = mid + 1;
      else hi = mid - 1;
    }
    return -1;
  };
  return (str: string): string => {
    let out = '';
    let copied = 0;
    let i = 0;
    while (i < str.length) {
      const unit = str.charCodeAt(i);
      if (i + 1 < str.length) {
        const k = findTwo(unit * 0x10000 + str.charCodeAt(i + 1));
        if (k >= 0) {
          out += str.slice(copied, i) + value(oneCount + k);
          i += 2;
          copied = i;
          continue;
        }
      }
      const k = findOne(unit);
      if (k >= 0) {
        out += str.slice(copied, i) + value(k);
        copied = i + 1;
      }
      i += 1;
    }
    return copied === 0 ? str : out + str.slice(copied);
  };
}
