import { logger } from 'matrix-js-sdk/lib/logger';

interface LevelledLogger {
  setLevel(level: string, persist?: boolean): void;
  getLoggers?(): Record<string, LevelledLogger>;
}

/** Keeps test output readable: the library logs every request and model change. */
export function quietMatrixSdkLogs(): void {
  const root = logger as unknown as LevelledLogger;
  root.setLevel('error', false);
  for (const child of Object.values(root.getLoggers?.() ?? {})) child.setLevel('error', false);
}
