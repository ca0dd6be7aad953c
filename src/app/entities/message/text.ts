// Texts these rules produce are returned as translation keys with values,
// so the rules stay pure and the screens translate with the shared `t`.

export type TextValue = string | number | TextRef;

/** A catalogue key and its placeholder values (values may be texts themselves). */
export interface TextRef {
  readonly key: string;
  readonly values?: Readonly<Record<string, TextValue>>;
}

/** A literal text (a name, a body) or a catalogue text. */
export type DisplayText = string | TextRef;

/** Translation lookup, as the shared i18n module provides it. */
export type Translate = (key: string, values?: Readonly<Record<string, unknown>>) => string;

export function textRef(key: string, values?: Readonly<Record<string, TextValue>>): TextRef {
  return values ? { key, values } : { key };
}

export function isTextRef(value: unknown): value is TextRef {
  return typeof value === 'object' && value !== null && typeof (value as TextRef).key === 'string';
}

/** Translates a display text, nested values first. */
export function resolveText(text: DisplayText, t: Translate): string {
  if (typeof text === 'string') return text;
  if (!text.values) return t(text.key);
  const values: Record<string, string | number> = {};
  for (const [name, value] of Object.entries(text.values)) {
    values[name] = isTextRef(value) ? resolveText(value, t) : value;
  }
  return t(text.key, values);
}
