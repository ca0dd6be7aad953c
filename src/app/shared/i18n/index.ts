// Every user-visible text comes from "locales/en.json" through `t`.
import signedOutTexts from 'virtual:veyra-texts/signed-out';
import { translate, type Catalogue, type TranslationValues } from './translate';

export type { Catalogue, TranslationValues } from './translate';

export const LANGUAGE = 'en';
export const FALLBACK_LANGUAGE = 'en';
export const SUPPORTED_LANGUAGES: readonly string[] = ['en'];

const catalogue: Record<string, Readonly<Record<string, string>>> = { ...signedOutTexts };

/** Adds compiled-in sections (the messenger bundle registers its own). */
export function registerTexts(texts: Catalogue): void {
  Object.assign(catalogue, texts);
}

/** Translates "section.key"; `values.count` picks the plural form. */
export function t(key: string, values?: TranslationValues): string {
  return translate(catalogue, key, values);
}

export type TFunction = typeof t;

/**
 * The translation function for components. The language is fixed and the
 * texts are compiled in, so this never suspends and `t` is stable.
 */
export function useTranslation(): { t: TFunction; language: string } {
  return { t, language: LANGUAGE };
}
