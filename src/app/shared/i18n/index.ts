// Every user-visible text comes from "locales/en.json" through `t`.
import en from '../../../../locales/en.json';
import { translate, type Catalogue, type TranslationValues } from './translate';

export type { Catalogue, TranslationValues } from './translate';

export const LANGUAGE = 'en';
export const FALLBACK_LANGUAGE = 'en';
export const SUPPORTED_LANGUAGES: readonly string[] = ['en'];

const catalogue = en as unknown as Catalogue;

/** Translates "section.key"; `values.count` picks the plural form. */
export function t(key: string, values?: TranslationValues): string {
  return translate(catalogue, key, values);
}

export type TFunction = typeof t;

/**
 * The translation function for components. The language is fixed and the
 * catalogue is compiled in, so this never suspends and `t` is stable.
 */
export function useTranslation(): { t: TFunction; language: string } {
  return { t, language: LANGUAGE };
}
