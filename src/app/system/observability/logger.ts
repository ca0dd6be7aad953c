// Console loggers. Production keeps the console quiet: warnings and errors
// only, and the store/storage chatter not at all.
import { IS_PRODUCTION } from '../../shared/config/build';

export type LogLevel = 'debug' | 'info' | 'warn' | 'error' | 'none';

const RANK: Record<LogLevel, number> = { debug: 0, info: 1, warn: 2, error: 3, none: 4 };

let threshold: LogLevel = IS_PRODUCTION ? 'warn' : 'debug';

export function setLogLevel(level: LogLevel): void {
  threshold = level;
}

export function getLogLevel(): LogLevel {
  return threshold;
}

export interface Logger {
  debug(...args: unknown[]): void;
  info(...args: unknown[]): void;
  /** Same as `info`. */
  log(...args: unknown[]): void;
  warn(...args: unknown[]): void;
  error(...args: unknown[]): void;
}

type Method = 'debug' | 'info' | 'warn' | 'error';

function write(method: Method, prefix: string | null, args: unknown[]): void {
  if (RANK[method] < RANK[threshold]) return;
  if (prefix) console[method](prefix, ...args);
  else console[method](...args);
}

/** The general logger, or a named one whose lines start with "[name]". */
export function createLogger(name?: string): Logger {
  const prefix = name ? `[${name}]` : null;
  return {
    debug: (...args) => write('debug', prefix, args),
    info: (...args) => write('info', prefix, args),
    log: (...args) => write('info', prefix, args),
    warn: (...args) => write('warn', prefix, args),
    error: (...args) => write('error', prefix, args),
  };
}

export const logger: Logger = createLogger();

const silent: Logger = { debug() {}, info() {}, log() {}, warn() {}, error() {} };

/**
 * For stores and storage code: silent in production, a plain named console
 * logger in development.
 */
export function createQuietLogger(name: string, production: boolean = IS_PRODUCTION): Logger {
  if (production) return silent;
  const prefix = `[${name}]`;
  return {
    debug: (...args) => console.debug(prefix, ...args),
    info: (...args) => console.info(prefix, ...args),
    log: (...args) => console.log(prefix, ...args),
    warn: (...args) => console.warn(prefix, ...args),
    error: (...args) => console.error(prefix, ...args),
  };
}
