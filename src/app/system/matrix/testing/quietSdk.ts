import { logger } from 'matrix-js-sdk/lib/logger';

/** Keeps test output readable: the library logs every request and model change. */
export function quietMatrixSdkLogs(): void {
  logger.setLevel('error', false);
  for (const child of Object.values((logger as unknown as { getLoggers?: () => Record<string, { setLevel(l: string, p?: boolean): void }> }).getLoggers?.() ?? {})) {
    child.setLevel('error', false);
  }
}
