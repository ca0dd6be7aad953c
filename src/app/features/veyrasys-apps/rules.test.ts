import { describe, expect, it } from 'vitest';
import type { InstalledApp, VeyraSysApp } from '../../system/veyrasys-core';
import { categoryMenu, filterCatalogue, filterInstalled, storeHome, versionLine } from './rules';

const installed = (name: string, author: string): InstalledApp => ({ id: `x.${name.toLowerCase()}`, name, author, version: '1', icon: '', description: '', installedAt: 0 });
const store = (name: string, category: string, description = ''): VeyraSysApp => ({ id: `x.${name.toLowerCase()}`, name, category, description, author: 'Sample Labs', version: '1', type: 'standalone', icon: '', permissions: [] });

describe('Apps section lists', () => {
  it('filters installed apps by name or author, ignoring case and spaces around', () => {
    const apps = [installed('Notes', 'Veyra Inc'), installed('Chess', 'Alice')];
    expect(filterInstalled(apps, ' veyra ').map((a) => a.name)).toEqual(['Notes']);
    expect(filterInstalled(apps, 'CHE').map((a) => a.name)).toEqual(['Chess']);
    expect(filterInstalled(apps, '')).toHaveLength(2);
  });

  it('filters the catalogue by name, description or author within the chosen category', () => {
    const apps = [store('Notes', 'productivity', 'private notes'), store('Timer', 'utilities', 'counts down'), store('Todo', 'productivity')];
    expect(filterCatalogue(apps, '', 'productivity').map((a) => a.name)).toEqual(['Notes', 'Todo']);
    expect(filterCatalogue(apps, 'private', null).map((a) => a.name)).toEqual(['Notes']);
    expect(filterCatalogue(apps, 'sample', 'utilities').map((a) => a.name)).toEqual(['Timer']);
    expect(filterCatalogue(apps, 'zzz', null)).toEqual([]);
  });

  it('writes the version line with the author when there is one', () => {
    expect(versionLine({ version: '2', author: 'A' })).toEqual({ key: 'apps.version_author', values: { version: '2', author: 'A' } });
    expect(versionLine({ version: '2', author: '' })).toEqual({ key: 'apps.version_line', values: { version: '2' } });
  });
});

describe('store home', () => {
  const cat = (id: string, count = 1) => ({ id, name: id[0].toUpperCase() + id.slice(1), count });
  const apps = (category: string, n: number) => Array.from({ length: n }, (_, i) => store(`${category}${i}`, category));

  it('recommends what the store recommends, else the first six of the catalogue', () => {
    const catalogue = [...apps('games', 4), ...apps('media', 5)];
    expect(storeHome(catalogue, [catalogue[8]], [cat('games')]).recommended.map((a) => a.name)).toEqual(['media4']);
    expect(storeHome(catalogue, [], []).recommended.map((a) => a.name)).toEqual(['games0', 'games1', 'games2', 'games3', 'media0', 'media1']);
  });

  it('one section per store category in the store’s order, six apps at most, "See all" above three, empty ones left out', () => {
    const catalogue = [...apps('games', 3), ...apps('media', 8), ...apps('tools', 4)];
    const home = storeHome(catalogue, [], [cat('tools'), cat('empty'), cat('games'), cat('media')]);
    expect(home.sections.map((s) => [s.category.id, s.apps.length, s.seeAll])).toEqual([
      ['tools', 4, true],
      ['games', 3, false],
      ['media', 6, true],
    ]);
  });

  it('the category menu starts with "all", counting the sum of the store’s counts', () => {
    expect(categoryMenu([cat('games', 3), cat('media', 0)])).toEqual([
      { id: null, name: null, count: 3 },
      { id: 'games', name: 'Games', count: 3 },
      { id: 'media', name: 'Media', count: 0 },
    ]);
  });
});
