// An app's own translations: nested objects walked by the dotted key,
// "{{name}}" placeholders filled from the parameters.
import { isRecord } from '../../../shared/utils/values';

function walk(translations: Record<string, unknown>, key: string): unknown {
  let node: unknown = translations;
  for (const part of key.split('.')) {
    if (!isRecord(node) || !Object.prototype.hasOwnProperty.call(node, part)) return undefined;
    node = node[part];
  }
  return node;
}

export function translateAppKey(translations: Record<string, unknown> | null, key: string, params?: Record<string, unknown>): string {
  if (!translations) return key;
  const found = walk(translations, key);
  if (typeof found !== 'string') return key;
  return found.replace(/\{\{(\w+)\}\}/g, (placeholder, name: string) =>
    params && Object.prototype.hasOwnProperty.call(params, name) && params[name] !== undefined ? String(params[name]) : placeholder,
  );
}

export function appKeyExists(translations: Record<string, unknown> | null, key: string): boolean {
  return !!translations && walk(translations, key) !== undefined;
}

/** The first subtag of a language tag ("pt" for "pt-BR"); "en" when there is none. */
export function primaryLanguage(tag: string | null | undefined): string {
  const first = (tag ?? '').split(/[-_]/)[0].toLowerCase();
  return first || 'en';
}

/** The locale an app's translations are loaded in: the client's when the app ships it, else its default. */
export function targetLocale(clientLanguage: string, locales: { default?: string; supported: string[] }): string | undefined {
  return locales.supported.includes(clientLanguage) ? clientLanguage : locales.default;
}
