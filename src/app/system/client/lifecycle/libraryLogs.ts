// The Matrix client library logs every request and model change. Production
// keeps only its errors, and a few errors that are expected in normal use
// (missing room keys, default push rules, …) are written as warnings.
import loglevel from 'loglevel';
import { logger as libraryRootLogger } from 'matrix-js-sdk/lib/logger';
import { IS_PRODUCTION } from '../../../shared/config/build';

/** Library errors that happen in normal use; written as warnings instead. */
export const EXPECTED_LIBRARY_ERRORS: readonly string[] = [
  'Adding default global override push rule',
  'Adding default global underride push rule',
  "Failed to decrypt a room event: Can't find the room key to decrypt the event",
  'Error decrypting event',
  'EventTimelineSet:canContain event encountered which cannot be added to any timeline',
  'EventTimelineSet.addEventToTimeline: Ignoring event',
  'Failed to decode a public key from Base64',
  'Error calling user-identity-updated callback',
];

/** True when a text argument of the call names an expected library error. */
export function isExpectedLibraryError(args: readonly unknown[]): boolean {
  return args.some((arg) => typeof arg === 'string' && EXPECTED_LIBRARY_ERRORS.some((phrase) => arg.includes(phrase)));
}

type LevelLogger = loglevel.Logger;
type LogMethod = (...args: unknown[]) => void;
type MethodFactory = (this: LevelLogger, methodName: loglevel.LogLevelNames, level: number, loggerName: string | symbol) => LogMethod;

const FILTERED = Symbol('veyra.filteredMethodFactory');
const noop: LogMethod = () => {};
const CHATTY: ReadonlySet<string> = new Set(['trace', 'debug', 'info', 'log']);

/**
 * Wraps a loglevel method factory: in production trace, debug and info are
 * dropped whatever level the logger set for itself; expected errors go out
 * through the logger's warning method.
 */
export function filteredMethodFactory(original: MethodFactory, production: boolean): MethodFactory {
  if ((original as { [FILTERED]?: boolean })[FILTERED]) return original;
  const factory: MethodFactory = function (this: LevelLogger, methodName, level, loggerName) {
    if (production && CHATTY.has(methodName)) return noop;
    const write = original.call(this, methodName, level, loggerName);
    if (methodName !== 'error') return write;
    const warn = original.call(this, 'warn', level, loggerName);
    return function (this: unknown, ...args: unknown[]) {
      (isExpectedLibraryError(args) ? warn : write).apply(this, args);
    };
  };
  (factory as { [FILTERED]?: boolean })[FILTERED] = true;
  return factory;
}

let installed = false;

/**
 * Applies the filter to the library's loggers: the ones that exist already
 * (modules create child loggers when they load) and every one made later.
 */
export function installLibraryLogFilter(production: boolean = IS_PRODUCTION): void {
  if (installed) return;
  installed = true;
  loglevel.methodFactory = filteredMethodFactory(loglevel.methodFactory as MethodFactory, production) as typeof loglevel.methodFactory;
  const loggers = [libraryRootLogger as unknown as LevelLogger, ...Object.values(loglevel.getLoggers())];
  for (const each of new Set(loggers)) {
    each.methodFactory = filteredMethodFactory(each.methodFactory as MethodFactory, production) as typeof each.methodFactory;
    each.rebuild();
  }
  (libraryRootLogger as unknown as LevelLogger).setLevel(production ? 'error' : 'warn', false);
}
