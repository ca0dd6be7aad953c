// Build step (runs in Node, from vite.config.ts and vitest.config.ts): serves
// "locales/en.json" as two modules, the signed-out sections (with the few
// messenger texts the start-up screen needs) and the rest.
import { readFileSync } from 'node:fs';
import type { Plugin } from 'vite';
import { SIGNED_OUT_EXTRA_KEYS, SIGNED_OUT_SECTIONS, TEXTS_MODULE_MESSENGER, TEXTS_MODULE_SIGNED_OUT } from './sections.ts';

export interface TextsPluginOptions {
  /** Path of the catalogue. */
  catalogue: string;
  /** Put every section in the signed-out module (unit tests). */
  single?: boolean;
}

export function veyraTextsPlugin({ catalogue, single = false }: TextsPluginOptions): Plugin {
  const ids = new Map([
    [`\0${TEXTS_MODULE_SIGNED_OUT}`, 'signed-out'],
    [`\0${TEXTS_MODULE_MESSENGER}`, 'messenger'],
  ]);
  return {
    name: 'veyra-texts',
    resolveId(id) {
      return ids.has(`\0${id}`) ? `\0${id}` : null;
    },
    load(id) {
      const part = ids.get(id);
      if (!part) return null;
      this.addWatchFile(catalogue);
      const all = JSON.parse(readFileSync(catalogue, 'utf8')) as Record<string, unknown>;
      const signedOut = (name: string) => single || SIGNED_OUT_SECTIONS.includes(name);
      const picked: Record<string, unknown> = Object.fromEntries(Object.entries(all).filter(([name]) => (part === 'signed-out') === signedOut(name)));
      if (part === 'signed-out') {
        for (const key of SIGNED_OUT_EXTRA_KEYS) {
          const [section, name] = key.split('.');
          const texts = all[section] as Record<string, unknown> | undefined;
          if (signedOut(section) || typeof texts?.[name] !== 'string') continue;
          picked[section] = { ...(picked[section] as object | undefined), [name]: texts[name] };
        }
      }
      return `export default ${JSON.stringify(picked)};`;
    },
  };
}
