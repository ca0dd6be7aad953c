import loglevel from 'loglevel';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { filteredMethodFactory, isExpectedLibraryError } from './libraryLogs';

type Factory = Parameters<typeof filteredMethodFactory>[0];

/** A loglevel logger of its own, writing through a factory like the library's (prefix first). */
function libraryLikeLogger(name: string, production: boolean) {
  const lines: [string, unknown[]][] = [];
  const original: Factory = function (methodName) {
    return function (this: { prefix?: string }, ...args: unknown[]) {
      lines.push([methodName, this.prefix ? [this.prefix, ...args] : args]);
    };
  };
  const child = loglevel.getLogger(name) as loglevel.Logger & { prefix?: string };
  child.prefix = `[${name}]`;
  child.methodFactory = filteredMethodFactory(original, production) as typeof child.methodFactory;
  child.setLevel('trace', false); // the library's child loggers set their own level
  return { child, lines };
}

afterEach(() => vi.restoreAllMocks());

describe('library log filtering', () => {
  it.each([
    [['Error decrypting event (id=$x)', new Error('x')], true],
    [['Adding default global override push rule .m.rule.master'], true],
    [[new Error("Failed to decrypt a room event: Can't find the room key to decrypt the event")], false],
    [['Sync failed'], false],
    [[{ message: 'Error decrypting event' }], false],
  ])('%j expected: %s', (args, expected) => {
    expect(isExpectedLibraryError(args)).toBe(expected);
  });

  it('in production drops trace, debug and info even for loggers at trace level, and demotes expected errors', () => {
    const { child, lines } = libraryLikeLogger('prod-child', true);
    child.trace('t');
    child.debug('d');
    child.info('i');
    child.log('l');
    child.warn('w');
    child.error('Failed to decode a public key from Base64', 'abc');
    child.error('Real failure');
    expect(lines).toEqual([
      ['warn', ['[prod-child]', 'w']],
      ['warn', ['[prod-child]', 'Failed to decode a public key from Base64', 'abc']],
      ['error', ['[prod-child]', 'Real failure']],
    ]);
  });

  it('in development keeps chatty output, still demoting expected errors; wrapping twice changes nothing', () => {
    const { child, lines } = libraryLikeLogger('dev-child', false);
    child.methodFactory = filteredMethodFactory(child.methodFactory as Factory, false) as typeof child.methodFactory;
    child.rebuild();
    child.debug('d');
    child.error('EventTimelineSet.addEventToTimeline: Ignoring event');
    expect(lines).toEqual([
      ['debug', ['[dev-child]', 'd']],
      ['warn', ['[dev-child]', 'EventTimelineSet.addEventToTimeline: Ignoring event']],
    ]);
  });
});

describe('installLibraryLogFilter', () => {
  it('reaches child loggers made before and after it, and sets the root threshold', async () => {
    const { logger: root } = await import('matrix-js-sdk/lib/logger');
    const { installLibraryLogFilter } = await import('./libraryLogs');
    const before = root.getChild('[Before]');
    installLibraryLogFilter(true);
    const after = root.getChild('[After]');

    const debug = vi.spyOn(console, 'debug').mockImplementation(() => {});
    const info = vi.spyOn(console, 'info').mockImplementation(() => {});
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    for (const child of [before, after]) {
      child.debug('chatter');
      child.info('chatter');
      child.error('Error decrypting event');
      child.error('broken');
    }
    root.warn('root warning');
    root.error('root error');

    expect(debug).not.toHaveBeenCalled();
    expect(info).not.toHaveBeenCalled();
    expect(warn.mock.calls).toEqual([
      ['[Before]', 'Error decrypting event'],
      ['[After]', 'Error decrypting event'],
    ]);
    expect(error.mock.calls).toEqual([['[Before]', 'broken'], ['[After]', 'broken'], ['root error']]);
  });
});
