// Class-name joining for apps: empty fragments are dropped, and a later
// utility class replaces an earlier one of the same group ("p-2 p-4" → "p-4",
// "text-sm text-lg" → "text-lg", "hover:bg-red-500 hover:bg-blue-500" → the
// second), so an app can override the kit's defaults by appending.
export type ClassValue = string | number | false | null | undefined | ClassValue[] | Record<string, unknown>;

function flatten(value: ClassValue, out: string[]): void {
  if (!value && value !== 0) return;
  if (Array.isArray(value)) {
    for (const item of value) flatten(item, out);
  } else if (typeof value === 'object') {
    for (const [name, on] of Object.entries(value)) if (on) out.push(...name.split(/\s+/));
  } else {
    out.push(...String(value).split(/\s+/));
  }
}

const TEXT_SIZES = new Set(['xs', 'sm', 'base', 'lg', 'xl', '2xl', '3xl', '4xl', '5xl', '6xl']);
const TEXT_ALIGN = new Set(['left', 'center', 'right', 'justify', 'start', 'end']);
const FONT_WEIGHTS = new Set(['thin', 'extralight', 'light', 'normal', 'medium', 'semibold', 'bold', 'extrabold', 'black']);
const DISPLAY = new Set(['block', 'inline-block', 'inline', 'flex', 'inline-flex', 'grid', 'inline-grid', 'hidden', 'contents', 'table']);
const POSITION = new Set(['static', 'fixed', 'absolute', 'relative', 'sticky']);
const SIMPLE_PREFIXES = [
  'px', 'py', 'pt', 'pr', 'pb', 'pl', 'p', 'mx', 'my', 'mt', 'mr', 'mb', 'ml', 'm', 'gap-x', 'gap-y', 'gap',
  'w', 'h', 'min-w', 'min-h', 'max-w', 'max-h', 'size', 'opacity', 'z', 'rounded', 'shadow', 'leading', 'tracking',
  'inset', 'top', 'right', 'bottom', 'left', 'order', 'grid-cols', 'grid-rows', 'col-span', 'row-span', 'basis', 'grow', 'shrink', 'overflow',
  'items', 'justify', 'self', 'content', 'cursor', 'duration', 'ease', 'transition',
];

/** The conflict group of one utility class, or null for a class that conflicts with nothing. */
export function utilityGroup(name: string): string | null {
  const colon = name.lastIndexOf(':');
  const variant = colon >= 0 ? name.slice(0, colon + 1) : '';
  const base = name.slice(colon + 1).replace(/^-/, '');
  if (DISPLAY.has(base)) return `${variant}display`;
  if (POSITION.has(base)) return `${variant}position`;
  if (base.startsWith('text-')) {
    const value = base.slice(5);
    if (TEXT_SIZES.has(value)) return `${variant}text-size`;
    if (TEXT_ALIGN.has(value)) return `${variant}text-align`;
    return `${variant}text-color`;
  }
  if (base.startsWith('font-')) return FONT_WEIGHTS.has(base.slice(5)) ? `${variant}font-weight` : `${variant}font-family`;
  if (base.startsWith('bg-')) return `${variant}bg`;
  if (base.startsWith('border-') && /^border-(?:[trblxy]-)?\d+$/.test(base)) return `${variant}border-width`;
  if (base.startsWith('border-')) return `${variant}border-color`;
  if (base === 'border') return `${variant}border-width`;
  if (base.startsWith('flex-')) {
    const value = base.slice(5);
    return ['row', 'col', 'row-reverse', 'col-reverse'].includes(value) ? `${variant}flex-direction` : ['wrap', 'nowrap', 'wrap-reverse'].includes(value) ? `${variant}flex-wrap` : `${variant}flex`;
  }
  for (const prefix of SIMPLE_PREFIXES) {
    if (base === prefix || base.startsWith(`${prefix}-`)) return `${variant}${prefix}`;
  }
  return null;
}

export function cn(...values: ClassValue[]): string {
  const names: string[] = [];
  flatten(values, names);
  const kept: string[] = [];
  const lastOfGroup = new Map<string, number>();
  for (const name of names) {
    if (!name) continue;
    const group = utilityGroup(name);
    if (group !== null && lastOfGroup.has(group)) kept[lastOfGroup.get(group)!] = '';
    if (group !== null) lastOfGroup.set(group, kept.length);
    kept.push(name);
  }
  return [...new Set(kept.filter(Boolean))].join(' ');
}
