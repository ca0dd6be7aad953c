import { describe, expect, it } from 'vitest';
import { getIconUrl } from '../config';
import type { InstalledApp, InstalledAppsData } from '../types';
import { archivedList, displayOrder, migrateLegacyIds, movePinned, nextOrder, sanitizePinnedOrder, seedFirstPartyApps } from './rules';

const app = (id: string, extra: Partial<InstalledApp> = {}): InstalledApp => ({ id, name: id, version: '1', icon: '', author: 'Alice', description: '', installedAt: 0, ...extra });
const data = (apps: InstalledApp[], pinnedAppIds: string[] = [], archivedAppIds: string[] = []): InstalledAppsData => ({
  apps: Object.fromEntries(apps.map((a) => [a.id, a])),
  pinnedAppIds,
  archivedAppIds,
});

describe('order and display', () => {
  it.each([
    [[], 1],
    [[{}], 1],
    [[{ order: 3 }, {}, { order: 1 }], 4],
    [[{ order: -5 }], 1],
  ])('next order after %j is %d', (records, want) => {
    expect(nextOrder(records)).toBe(want);
  });

  it('pinned first in pin order, then by order (missing last), ties by install time; archived left out', () => {
    const d = data(
      [app('a.a', { order: 2 }), app('b.b', { order: 1 }), app('c.c', { installedAt: 1 }), app('d.d', { installedAt: 2 }), app('e.e', { order: 0 })],
      ['c.c', 'e.e', 'missing.app'],
      ['e.e'],
    );
    expect(displayOrder(d.apps, d.pinnedAppIds, d.archivedAppIds).map((a) => a.id)).toEqual(['c.c', 'b.b', 'a.a', 'd.d']);
    expect(archivedList(data([app('x.x', { order: 5 }), app('y.y')], [], ['y.y', 'x.x', 'gone.app'])).map((a) => a.id)).toEqual(['x.x', 'y.y']);
  });

  it.each([
    [['b.b', 'a.a'], ['b.b', 'a.a']],
    [['a.a', 'a.a', 'b.b'], ['a.a', 'b.b']],
    [['a.a', 'zz.not.installed', 'arch.ived', 7, null], ['a.a']],
    [[], []],
  ])('a new pinned order %j keeps %j', (ids, want) => {
    expect(sanitizePinnedOrder(ids, data([app('a.a'), app('b.b'), app('arch.ived')], [], ['arch.ived']))).toEqual(want);
  });
});

describe('legacy id migration', () => {
  it('moves legacy records to the current id; an existing current record wins; lists are mapped without repeats', () => {
    const migrated = migrateLegacyIds(
      data(
        [app('tech.veyrainc.notes', { name: 'old' }), app('io.veyra.notes', { name: 'current' }), app('tech.corvanta.timer', { author: 'Corvant Labs' }), app('tech.corvant.chess', { author: 'Alice' })],
        ['tech.veyrainc.notes', 'io.veyra.notes', 'tech.corvanta.timer'],
        ['tech.corvant.chess'],
      ),
    )!;
    expect(Object.keys(migrated.apps).sort()).toEqual(['io.veyra.chess', 'io.veyra.notes', 'io.veyra.timer']);
    expect(migrated.apps['io.veyra.notes'].name).toBe('current');
    expect(migrated.apps['io.veyra.timer']).toMatchObject({ id: 'io.veyra.timer', author: 'Veyra Inc', icon: getIconUrl('io.veyra.timer') });
    expect(migrated.apps['io.veyra.chess'].author).toBe('Alice');
    expect(migrated.pinnedAppIds).toEqual(['io.veyra.notes', 'io.veyra.timer']);
    expect(migrated.archivedAppIds).toEqual(['io.veyra.chess']);
    // A second run finds nothing to do.
    expect(migrateLegacyIds(migrated)).toBeNull();
  });
});

describe('first-party seed', () => {
  it('a brand-new account gets AI (order 1) and Store (order 2)', () => {
    const seeded = seedFirstPartyApps(data([]), 1000)!;
    expect(seeded.apps['io.veyra.ai']).toMatchObject({ order: 1, installedAt: 1000, author: 'Veyra Inc', type: 'standalone', icon: getIconUrl('io.veyra.ai') });
    expect(seeded.apps['io.veyra.store'].order).toBe(2);
  });

  it('an account of seed version 1 loses the retired browser (also pinned) and gets a removed AI back at the end', () => {
    const seeded = seedFirstPartyApps(
      data([app('io.veyra.browser', { order: 1 }), app('io.veyra.store', { order: 4 }), app('dev.x.y', { order: 7 })], ['io.veyra.browser', 'dev.x.y'], ['io.veyra.tor']),
      5,
    )!;
    expect(Object.keys(seeded.apps).sort()).toEqual(['dev.x.y', 'io.veyra.ai', 'io.veyra.store']);
    expect(seeded.apps['io.veyra.ai'].order).toBe(8);
    expect(seeded.pinnedAppIds).toEqual(['dev.x.y']);
    expect(seeded.archivedAppIds).toEqual([]);
  });

  it('changes nothing when both apps are there and no retired one is', () => {
    expect(seedFirstPartyApps(data([app('io.veyra.ai'), app('io.veyra.store')], ['io.veyra.tor']), 1)).toBeNull();
  });
});

describe('dragging pinned apps', () => {
  it.each([
    ['first onto third', ['a', 'b', 'c'], 'a', 'c', ['b', 'c', 'a']],
    ['third onto first', ['a', 'b', 'c'], 'c', 'a', ['c', 'a', 'b']],
    ['second onto first', ['a', 'b', 'c'], 'b', 'a', ['b', 'a', 'c']],
    ['onto itself', ['a', 'b'], 'a', 'a', null],
    ['an app that is not pinned', ['a', 'b'], 'x', 'a', null],
    ['onto an app that is not pinned', ['a', 'b'], 'a', 'x', null],
  ])('%s', (_name, pinned, dragged, target, expected) => {
    expect(movePinned(pinned, dragged, target)).toEqual(expected);
  });
});
