import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { resolveEndpoints } from './tools/endpoints.mjs';

const endpoints = resolveEndpoints(process.env);

export default defineConfig({
  base: '/',
  plugins: [react()],
  define: {
    __VEYRA_ENDPOINTS__: JSON.stringify(endpoints),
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
