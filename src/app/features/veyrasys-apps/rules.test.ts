import { describe, expect, it } from 'vitest';
import type { InstalledApp, VeyraSysApp } from '../../system/veyrasys-core';
import { filterCatalogue, filterInstalled, versionLine } from './rules';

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
