import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { defineConfig, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';
import { resolveEndpoints } from './tools/endpoints.mjs';
import { veyraTextsPlugin } from './src/app/shared/i18n/textsPlugin.ts';

const endpoints = resolveEndpoints(process.env);
const pkg = JSON.parse(readFileSync(new URL('./package.json', import.meta.url), 'utf8')) as { version: string };

/** Build-time reporting settings (reporting stays off without SENTRY_DSN). */
const reporting = {
  environment: process.env.VEYRA_SENTRY_ENVIRONMENT ?? '',
  release: process.env.VEYRA_SENTRY_RELEASE ?? '',
  tracesSampleRate: process.env.VEYRA_SENTRY_TRACES_SAMPLE_RATE ?? '',
};

/** Ships the text catalogue beside the bundle too (it is also compiled in). */
function emitLocales(): Plugin {
  return {
    name: 'veyra-emit-locales',
    apply: 'build',
    generateBundle() {
      this.emitFile({ type: 'asset', fileName: 'locales/en.json', source: readFileSync(new URL('./locales/en.json', import.meta.url)) });
    },
  };
}

export default defineConfig({
  base: '/',
  plugins: [react(), veyraTextsPlugin({ catalogue: fileURLToPath(new URL('./locales/en.json', import.meta.url)) }), emitLocales()],
  define: {
    __VEYRA_ENDPOINTS__: JSON.stringify(endpoints),
    __VEYRA_WEB_VERSION__: JSON.stringify(pkg.version),
    __VEYRA_TEST_HOOKS__: JSON.stringify(process.env.VEYRA_TEST_HOOKS === '1'),
    __VEYRA_REPORTING__: JSON.stringify(reporting),
  },
  build: {
    outDir: process.env.VEYRA_DIST_DIR || 'dist',
    emptyOutDir: true,
    target: 'es2022',
    sourcemap: false,
    chunkSizeWarningLimit: 8192,
  },
  server: { host: '127.0.0.1', port: 5173, strictPort: true },
  preview: { host: '127.0.0.1' },
  worker: { format: 'es' },
  optimizeDeps: { exclude: ['@matrix-org/matrix-sdk-crypto-wasm'] },
});
