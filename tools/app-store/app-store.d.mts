export interface SigningKey {
  publicKey: string;
  privateKey: string;
  keyId: string;
}

export interface AppStoreOptions {
  port?: number;
  host?: string;
  key?: SigningKey;
  /** Serve the test apps too. */
  fixtures?: boolean;
  /** Catalogue-only records added to the store (benchmarks of a large catalogue). */
  extraApps?: number;
  /** Enables the "/_control/" API for callers that send this token in "x-control-token". */
  controlToken?: string | null;
  /** How long the "slow" fixture holds its bundle back. */
  slowMs?: number;
}

export interface AppStore {
  url: string;
  publicKey: string;
  keyId: string;
  appIds: string[];
  bundleOf(id: string): string | undefined;
  requestCount(path: string): number;
  setKeyMode(mode: 'trusted' | 'rogue'): void;
  close(): Promise<void>;
}

export const APPS_DIR: string;
export const FIXTURES_DIR: string;
export function compileApp(source: string, file?: string): Promise<string>;
export function startAppStore(options?: AppStoreOptions): Promise<AppStore>;
