import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import { compareVersions, isRemoteNewer, nextProgress, NO_PROGRESS, progressPercent } from './rules';

describe('isRemoteNewer', () => {
  it.each([
    ['0.0.73', '0.0.74', true],
    ['0.0.99', '0.1', true],
    ['1.0', '1.0.0', false],
    ['1.0.0', '1.0', false],
    ['0.0.73', '0.0.73.1', true],
    ['0.0.73', '0.0.73', false],
    ['1.2', '1.10', true],
    ['0.0.74', '0.0.73', false],
    // Pre-releases sort before their release, as the shell's updater orders them.
    ['0.0.74', '0.0.74-beta.1', false],
    ['0.0.73', '0.0.74-beta.1', true],
    ['0.0.74-beta.1', '0.0.74', true],
    ['0.0.74-beta.1', '0.0.74-beta.2', true],
    ['0.0.74-beta.2', '0.0.74-beta.11', true],
    ['0.0.74-alpha', '0.0.74-beta', true],
    ['0.0.74-beta.9', '0.0.74-rc.1', true],
    ['0.0.74-1', '0.0.74-alpha', true],
    ['0.0.74-beta', '0.0.74-beta.1', true],
    ['0.0.74-rc.1', '0.0.74-rc.1', false],
    // Feeds' spellings: a "v" prefix, build metadata, odd parts.
    ['0.0.73', 'v0.0.74', true],
    ['0.0.74+build.5', '0.0.74+build.9', false],
    ['0.0.73', 'x.y.z', false],
    ['0', '0.0.1', true],
  ])('local %s, remote %s → %s', (local, remote, newer) => {
    expect(isRemoteNewer(local, remote)).toBe(newer);
  });

  it('is a strict order: never newer than itself, and never both ways', () => {
    const id = fc.oneof(fc.constantFrom('alpha', 'beta', 'rc'), fc.nat({ max: 20 }).map(String));
    const version = fc
      .tuple(fc.array(fc.nat({ max: 30 }), { minLength: 1, maxLength: 4 }), fc.array(id, { maxLength: 3 }))
      .map(([core, pre]) => core.join('.') + (pre.length ? `-${pre.join('.')}` : ''));
    fc.assert(
      fc.property(version, version, (a, b) => {
        expect(isRemoteNewer(a, a)).toBe(false);
        expect(isRemoteNewer(a, b) && isRemoteNewer(b, a)).toBe(false);
        expect(Math.sign(compareVersions(a, b))).toBe(-Math.sign(compareVersions(b, a)));
      }),
    );
  });
});

describe('download progress', () => {
  it('follows the updater events', () => {
    let p = nextProgress(NO_PROGRESS, { event: 'Started', data: { contentLength: 200 } });
    expect(progressPercent(p)).toBe(0);
    p = nextProgress(p, { event: 'Progress', data: { chunkLength: 50 } });
    p = nextProgress(p, { event: 'Progress', data: { chunkLength: 49 } });
    expect(progressPercent(p)).toBe(50);
    p = nextProgress(p, { event: 'Finished' });
    expect(progressPercent(p)).toBe(100);
  });

  it('has no percentage without a size and ignores odd events', () => {
    let p = nextProgress(NO_PROGRESS, { event: 'Started', data: { contentLength: null } });
    p = nextProgress(p, { event: 'Progress', data: { chunkLength: 10 } });
    for (const odd of [null, 'Progress', { event: 'Progress', data: { chunkLength: -5 } }, { event: 'Other' }]) p = nextProgress(p, odd);
    expect(p).toEqual({ received: 10, total: null, finished: false });
    expect(progressPercent(p)).toBeNull();
  });
});
