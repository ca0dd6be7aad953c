import fc from 'fast-check';
import type { MatrixEvent } from 'matrix-js-sdk';
import { describe, expect, it, vi } from 'vitest';
import { makeEvent } from '../../system/matrix/testing/fixtures';
import { readPowerLevels, type RoomPowerFacts } from '../room-settings';
import {
  autoDeleteCandidates,
  autoDeleteNoticeContent,
  autoDeletePermissions,
  autoDeleteStateContent,
  parseAutoDeleteContent,
  passProgress,
} from './rules';
import { runAutoDeletion, type DeletionRunDeps } from './run';

const HOUR = 3600 * 1000;
const NOW = 1_700_000_000_000;

describe('the auto-delete setting', () => {
  it.each([
    { content: { enabled: true, max_age: 604800, enabled_by: '@a:hs', enabled_at: 5 }, setting: { enabled: true, maxAge: 604800, enabledBy: '@a:hs', enabledAt: 5 } },
    { content: { max_age: 3600 }, setting: { enabled: true, maxAge: 3600, enabledBy: '', enabledAt: 0 } },
    { content: { max_age: 0 }, setting: { enabled: false, maxAge: 0, enabledBy: '', enabledAt: 0 } },
    { content: { enabled: false, max_age: 3600 }, setting: { enabled: false, maxAge: 3600, enabledBy: '', enabledAt: 0 } },
    { content: { enabled: true, max_age: '3600' }, setting: null },
    { content: { enabled: true }, setting: null },
    { content: { max_age: -5 }, setting: null },
    { content: 'on', setting: null },
  ])('$content reads as $setting', ({ content, setting }) => {
    expect(parseAutoDeleteContent(content)).toEqual(setting);
  });

  it('never throws, whatever the room state holds', () => {
    fc.assert(
      fc.property(fc.oneof(fc.anything(), fc.record({ enabled: fc.anything(), max_age: fc.oneof(fc.double(), fc.anything()), enabled_by: fc.anything(), enabled_at: fc.anything() }, { requiredKeys: [] })), (content) => {
        const setting = parseAutoDeleteContent(content);
        if (!setting) return;
        expect(Number.isInteger(setting.maxAge) && setting.maxAge >= 0).toBe(true);
        expect(typeof setting.enabled).toBe('boolean');
        expect(typeof setting.enabledBy).toBe('string');
        expect(Number.isFinite(setting.enabledAt)).toBe(true);
      }),
      { numRuns: 300 },
    );
  });

  it('"7 days" writes 604800 seconds and a notice naming the interval; "Off" writes 0 and "Auto-delete disabled"', () => {
    expect(autoDeleteStateContent(604800, '@a:hs', NOW)).toEqual({ enabled: true, max_age: 604800, enabled_by: '@a:hs', enabled_at: NOW });
    expect(autoDeleteNoticeContent(604800)).toEqual({
      msgtype: 'm.notice',
      body: 'Auto-delete enabled: messages older than 7 days will be deleted',
      'io.veyra.auto_delete_notice': { action: 'enabled', max_age: 604800 },
    });
    expect(autoDeleteStateContent(0, '@a:hs', NOW)).toMatchObject({ enabled: false, max_age: 0 });
    expect(autoDeleteNoticeContent(0)).toMatchObject({ body: 'Auto-delete disabled', 'io.veyra.auto_delete_notice': { action: 'disabled', max_age: 0 } });
  });
});

describe('who manages auto-delete', () => {
  const facts = (content: Record<string, unknown> | null, creators: string[] = []): RoomPowerFacts => ({ content, levels: readPowerLevels(content), creators });

  it.each([
    { name: 'a direct chat without power levels: both members', facts: facts(null), direct: true, perms: { canSet: true, canRun: true } },
    { name: 'a group without power levels: nobody', facts: facts(null), direct: false, perms: { canSet: false, canRun: false } },
    { name: 'a member at level 0', facts: facts({ users: {} }), direct: false, perms: { canSet: false, canRun: false } },
    { name: 'a moderator under the defaults', facts: facts({ users: { '@me:hs': 50 } }), direct: false, perms: { canSet: true, canRun: true } },
    {
      name: 'a moderator where the setting needs 100',
      facts: facts({ users: { '@me:hs': 50 }, events: { 'io.veyra.room.auto_delete': 100 } }),
      direct: false,
      perms: { canSet: false, canRun: true },
    },
    { name: 'a moderator who may not post messages', facts: facts({ users: { '@me:hs': 50 }, events_default: 60 }), direct: false, perms: { canSet: false, canRun: true } },
    { name: 'a member where the setting is open and redaction is not', facts: facts({ users: {}, state_default: 0, redact: 50 }), direct: false, perms: { canSet: true, canRun: false } },
    { name: 'the creator of a version-12 room', facts: facts({ users: {} }, ['@me:hs']), direct: false, perms: { canSet: true, canRun: true } },
  ])('$name', ({ facts: f, direct, perms }) => {
    expect(autoDeletePermissions(f, '@me:hs', direct)).toEqual(perms);
  });
});

function message(id: string, ts: number, content: Record<string, unknown> = { msgtype: 'm.text', body: id }): MatrixEvent {
  return makeEvent({ type: 'm.room.message', id, ts, content, roomId: '!r:hs' });
}

describe('what a run deletes', () => {
  const cutoff = NOW - HOUR;
  const old = NOW - 2 * HOUR;

  it('takes only plain messages older than the cut-off, never the program\'s notices, undecryptable or already redacted ones', () => {
    const redacted = message('$gone', old);
    redacted.makeRedacted(makeEvent({ type: 'm.room.redaction', redacts: '$gone', roomId: '!r:hs' }), { getVersion: () => '10' } as never);
    const events = [
      message('$old', old),
      message('$new', NOW - 60_000),
      message('$notice', old, { msgtype: 'm.notice', body: 'x', 'io.veyra.auto_delete_notice': { action: 'enabled', max_age: 3600 } }),
      message('$delete-all', old, { msgtype: 'm.notice', body: 'x', 'io.veyra.delete_all_notice': { deleted_count: 3 } }),
      message('$bad', old, { msgtype: 'm.bad.encrypted', body: '** Unable to decrypt **' }),
      makeEvent({ type: 'm.room.encrypted', id: '$still-encrypted', ts: old, content: { algorithm: 'm.megolm.v1.aes-sha2' } }),
      makeEvent({ type: 'm.reaction', id: '$reaction', ts: old, content: {} }),
      makeEvent({ type: 'm.room.name', id: '$state', ts: old, stateKey: '', content: { name: 'n' } }),
      message('~local-echo', old),
      redacted,
      message('$old', old),
    ];
    expect(autoDeleteCandidates(events, cutoff, new Set())).toEqual(['$old']);
    expect(autoDeleteCandidates(events, cutoff, new Set(['$old']))).toEqual([]);
  });

  it.each([
    [0, 10, 0],
    [5, 10, 50],
    [10, 10, 95],
    [3, 0, 0],
  ])('%i of %i deleted is %i per cent while running', (deleted, total, percent) => {
    expect(passProgress(deleted, total)).toBe(percent);
  });

  it('walks back through the whole history, deleting only what is older than the cut-off, and skips a failed redaction', async () => {
    // The history comes in pages, newest first: each step back prepends older events.
    const pages = [
      [message('$recent', NOW - 10_000), message('$hour-ago', NOW - HOUR - 1)],
      [message('$day-ago', NOW - 24 * HOUR), message('$fails', NOW - 25 * HOUR)],
      [message('$week-ago', NOW - 168 * HOUR)],
    ];
    let loaded = 1;
    const redacted: string[] = [];
    const progress: number[] = [];
    const deps: DeletionRunDeps = {
      events: () => pages.slice(0, loaded).reverse().flat(),
      paginateBack: async () => {
        loaded += 1;
        return loaded < pages.length;
      },
      now: () => NOW,
      redact: vi.fn(async (id: string) => {
        if (id === '$fails') throw Object.assign(new Error('forbidden'), { httpStatus: 403 });
        redacted.push(id);
      }),
      waitForGate: async () => {},
      sleep: async () => {},
    };
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const deleted = await runAutoDeletion(deps, 3600, (p) => progress.push(p));
    warn.mockRestore();

    expect(redacted).toEqual(['$hour-ago', '$day-ago', '$week-ago']);
    expect(deleted).toBe(3);
    expect(deps.redact).toHaveBeenCalledTimes(4);
    expect(Math.max(...progress.slice(0, -1))).toBeLessThanOrEqual(95);
    expect(progress.at(-1)).toBe(100);
  });

  it('a failed step back through the history ends the run with what was deleted', async () => {
    const deps: DeletionRunDeps = {
      events: () => [message('$a', NOW - 2 * HOUR)],
      paginateBack: async () => {
        throw new Error('offline');
      },
      now: () => NOW,
      redact: async () => {},
      waitForGate: async () => {},
      sleep: async () => {},
    };
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    await expect(runAutoDeletion(deps, 3600)).resolves.toBe(1);
    warn.mockRestore();
  });
});
