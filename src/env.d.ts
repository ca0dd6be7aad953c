// Build-time constants (defined in vite.config.ts and vitest.config.ts).
declare const __VEYRA_WEB_VERSION__: string;
declare const __VEYRA_TEST_HOOKS__: boolean;
declare const __VEYRA_REPORTING__: {
  environment: string;
  release: string;
  tracesSampleRate: string;
};
