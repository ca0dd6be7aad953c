// The end-to-end crypto engine's code module (a large WebAssembly file) and
// the databases it keeps.

/** Prefix of the crypto engine's own databases (the library's default). */
export const CRYPTO_ENGINE_STORE_PREFIX = 'matrix-js-sdk';

/** The crypto engine's store and its meta store, as the engine names them. */
export const CRYPTO_ENGINE_DATABASES: readonly string[] = [
  `${CRYPTO_ENGINE_STORE_PREFIX}::matrix-sdk-crypto`,
  `${CRYPTO_ENGINE_STORE_PREFIX}::matrix-sdk-crypto-meta`,
];

/** Older crypto data, only read to migrate it into the engine. */
export const LEGACY_CRYPTO_STORE_NAME = 'crypto-store';

type LoadEngine = () => Promise<void>;

let moduleLoadFailed = false;

async function loadEngineModule(): Promise<void> {
  try {
    const engine = await import('@matrix-org/matrix-sdk-crypto-wasm');
    await engine.initAsync();
  } catch (error) {
    moduleLoadFailed = true;
    throw error;
  }
}

/**
 * True once the engine's module failed to load in this page. The module keeps
 * its first load for the life of the page, failed or not, so only a new page
 * can load it again.
 */
export function cryptoEngineLoadFailed(): boolean {
  return moduleLoadFailed;
}

/**
 * A single-flight loader: concurrent callers share one load, a finished load
 * is kept, and a failed one is forgotten so the next call loads again.
 */
export function createEngineLoader(load: LoadEngine): () => Promise<void> {
  let pending: Promise<void> | null = null;
  return () => {
    if (!pending) {
      const attempt = load();
      pending = attempt;
      attempt.catch(() => {
        if (pending === attempt) pending = null;
      });
    }
    return pending;
  };
}

/**
 * Compiles the crypto engine once per page. Boot calls it early when a
 * session is stored, so the client start usually finds it ready.
 */
export const ensureCryptoEngineReady: () => Promise<void> = createEngineLoader(loadEngineModule);
