import type { IncomingMessage, ServerResponse } from 'node:http';
export const CONTENT_TYPES: Record<string, string>;
export function serveStatic(opts: {
  dir: string;
  port?: number;
  host?: string;
  overrides?: Record<string, (req: IncomingMessage, res: ServerResponse) => boolean>;
}): Promise<{ url: string; port: number; close(): Promise<void> }>;
export const BROTLI_CACHE_DIR: string;
export function acceptsBrotli(header: string | string[] | undefined): boolean;
export function compressAsset(file: string): Promise<string>;
export function precompressAssets(dir: string): Promise<void>;
