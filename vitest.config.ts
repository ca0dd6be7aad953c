import { readFileSync } from 'node:fs';
import { defineConfig } from 'vitest/config';
import { fileURLToPath } from 'node:url';
import { resolveEndpoints } from './tools/endpoints.mjs';
import { veyraTextsPlugin } from './src/app/shared/i18n/textsPlugin.ts';

const pkg = JSON.parse(readFileSync(new URL('./package.json', import.meta.url), 'utf8')) as { version: string };

// Component tests (*.test.tsx) pick the DOM themselves with a
// "@vitest-environment jsdom" docblock.
export default defineConfig({
  // Unit tests see the whole catalogue at once.
  plugins: [veyraTextsPlugin({ catalogue: fileURLToPath(new URL('./locales/en.json', import.meta.url)), single: true })],
  define: {
    __VEYRA_ENDPOINTS__: JSON.stringify(resolveEndpoints({})),
    __VEYRA_WEB_VERSION__: JSON.stringify(pkg.version),
    __VEYRA_TEST_HOOKS__: 'false',
    __VEYRA_REPORTING__: JSON.stringify({ environment: '', release: '', tracesSampleRate: '' }),
  },
  test: {
    include: ['src/**/*.test.{ts,tsx}', 'tools/**/*.test.mjs', 'locales/**/*.test.ts'],
    environment: 'node',
    setupFiles: [],
  },
});
