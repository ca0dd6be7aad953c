// Lookup, plural choice and interpolation over a two-level catalogue
// ("section" → "key" → text).

export type Catalogue = Readonly<Record<string, Readonly<Record<string, string>>>>;
export type TranslationValues = Readonly<Record<string, unknown>>;

export const PLURAL_SUFFIXES = ['_zero', '_one', '_other'] as const;

const englishPlural = new Intl.PluralRules('en');

const own = (obj: object, key: string): boolean => Object.prototype.hasOwnProperty.call(obj, key);

function lookup(section: Readonly<Record<string, string>>, key: string, count: unknown): string | undefined {
  if (typeof count === 'number') {
    if (count === 0 && own(section, `${key}_zero`)) return section[`${key}_zero`];
    const form = englishPlural.select(count) === 'one' ? `${key}_one` : `${key}_other`;
    if (own(section, form)) return section[form];
  }
  return own(section, key) ? section[key] : undefined;
}

/** Fills "{{name}}" placeholders; values go in verbatim (texts are shown as plain text). */
export function interpolate(text: string, values?: TranslationValues): string {
  if (!values || !text.includes('{{')) return text;
  return text.replace(/\{\{\s*([\w.-]+)\s*\}\}/g, (placeholder, name: string) =>
    own(values, name) && values[name] !== undefined && values[name] !== null ? String(values[name]) : placeholder,
  );
}

/**
 * The text at "section.key", in the plural form chosen by `values.count`
 * when there is one. An unknown key yields the key path itself, so a missing
 * text is visible but never breaks a screen.
 */
export function translate(catalogue: Catalogue, path: string, values?: TranslationValues): string {
  const dot = path.indexOf('.');
  if (dot <= 0) return path;
  const sectionName = path.slice(0, dot);
  if (!own(catalogue, sectionName)) return path;
  const text = lookup(catalogue[sectionName], path.slice(dot + 1), values?.count);
  return text === undefined ? path : interpolate(text, values);
}
