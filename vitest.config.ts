import { defineConfig } from 'vitest/config';
import { resolveEndpoints } from './tools/endpoints.mjs';

export default defineConfig({
  define: {
    __VEYRA_ENDPOINTS__: JSON.stringify(resolveEndpoints({})),
  },
  test: {
    include: ['src/**/*.test.{ts,tsx}', 'tools/**/*.test.mjs', 'locales/**/*.test.ts'],
    environment: 'node',
    setupFiles: [],
  },
});
