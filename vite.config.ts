import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { defineConfig, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';
import { resolveEndpoints } from './tools/endpoints.mjs';
import { veyraTextsPlugin } from './src/app/shared/i18n/textsPlugin.ts';
import { packHomoglyphs } from './src/app/system/matrix/homoglyphs.ts';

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

/**
 * The Matrix library's widget client (a client that runs inside a widget's
 * iframe) is never used here; its module and the widget API it pulls in are
 * replaced by a stand-in whose client refuses to start, so they take no part
 * of the messenger's code.
 */
function withoutWidgetClient(): Plugin {
  const stub = '\0veyra-no-widget-client';
  return {
    name: 'veyra-no-widget-client',
    enforce: 'pre',
    resolveId(source, importer) {
      if (source === './embedded.js' && importer && /[\\/]matrix-js-sdk[\\/]lib[\\/]matrix\.js$/.test(importer)) return stub;
      return null;
    },
    load(id) {
      if (id !== stub) return null;
      return [
        'export const RoomWidgetClientEvent = { PendingEventsChanged: "PendingEvent.pendingEventsChanged" };',
        'export class RoomWidgetClient { constructor() { throw new Error("The widget client is not part of this build"); } }',
      ].join('\n');
    },
  };
}

/**
 * The Matrix library's MatrixRTC session manager, which this client does not
 * use, replaced by an idle stand-in (see idleRtcSessions.ts): no call session
 * and logger for every room, and none of the MatrixRTC stack in the build.
 */
function withoutRtcSessionManager(): Plugin {
  const standIn = fileURLToPath(new URL('./src/app/system/matrix/library/idleRtcSessions.ts', import.meta.url));
  return {
    name: 'veyra-no-rtc-session-manager',
    enforce: 'pre',
    resolveId(source, importer) {
      if (!importer || !/[\\/]matrix-js-sdk[\\/]lib[\\/]client\.js$/.test(importer)) return null;
      return source === './matrixrtc/MatrixRTCSessionManager.js' || source === './matrixrtc/types.js' ? standIn : null;
    },
  };
}

/**
 * Every event object of the Matrix library starts with an empty object of its
 * own for push details, which many events keep for good (the library only
 * ever replaces it, with the push actions it works out); they share one
 * frozen empty object instead. A library
 * whose event model changed fails the build here rather than losing this.
 */
function sharedEmptyPushDetails(): Plugin {
  const from = '_defineProperty(this, "pushDetails", {});';
  return {
    name: 'veyra-shared-empty-push-details',
    enforce: 'pre',
    transform(code, id) {
      if (!/[\\/]matrix-js-sdk[\\/]lib[\\/]models[\\/]event\.js$/.test(id)) return null;
      if (code.split(from).length !== 2) this.error(`matrix-js-sdk's event model no longer starts push details as expected (${id})`);
      return `const NO_PUSH_DETAILS = Object.freeze({});\n${code.replace(from, '_defineProperty(this, "pushDetails", NO_PUSH_DETAILS);')}`;
    },
  };
}

/**
 * The Matrix library's look-alike table ("unhomoglyph") as four packed
 * strings with the same folding function, instead of an object of some
 * 6,300 properties and a regular expression of as many alternatives that
 * stay on the heap for the page's life.
 */
function packedHomoglyphs(): Plugin {
  const id = '\0veyra-unhomoglyph';
  return {
    name: 'veyra-packed-homoglyphs',
    enforce: 'pre',
    resolveId(source) {
      return source === 'unhomoglyph' ? id : null;
    },
    load(loaded) {
      if (loaded !== id) return null;
      const table = JSON.parse(readFileSync(fileURLToPath(new URL('./node_modules/unhomoglyph/data.json', import.meta.url)), 'utf8')) as Record<string, string>;
      const replacer = fileURLToPath(new URL('./src/app/system/matrix/homoglyphs.ts', import.meta.url));
      return `import { homoglyphReplacer } from ${JSON.stringify(replacer)};\nexport default homoglyphReplacer(${JSON.stringify(packHomoglyphs(table))});\n`;
    },
  };
}

export default defineConfig({
  base: '/',
  plugins: [withoutWidgetClient(), withoutRtcSessionManager(), sharedEmptyPushDetails(), packedHomoglyphs(), react(), veyraTextsPlugin({ catalogue: fileURLToPath(new URL('./locales/en.json', import.meta.url)) }), emitLocales()],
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
