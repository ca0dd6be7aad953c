// Pure rules of the Apps section's lists.
import type { AppCategory, InstalledApp, VeyraSysApp } from '../../system/veyrasys-core';

const contains = (text: string | undefined, query: string) => (text ?? '').toLowerCase().includes(query);

/** Installed apps whose name or author contains the search text (case-insensitive). */
export function filterInstalled(apps: readonly InstalledApp[], search: string): InstalledApp[] {
  const query = search.trim().toLowerCase();
  return query ? apps.filter((app) => contains(app.name, query) || contains(app.author, query)) : [...apps];
}

/** Store apps matching the search (name, description, author) within the category, when one is chosen. */
export function filterCatalogue(apps: readonly VeyraSysApp[], search: string, category: string | null): VeyraSysApp[] {
  const query = search.trim().toLowerCase();
  return apps.filter(
    (app) =>
      (category === null || app.category === category) &&
      (!query || contains(app.name, query) || contains(app.description, query) || contains(app.author, query)),
  );
}

/** "v1.2 • Author", or "v1.2" without an author. */
export function versionLine(app: Pick<InstalledApp, 'version' | 'author'>): { key: string; values: Record<string, string> } {
  return app.author ? { key: 'apps.version_author', values: { version: app.version, author: app.author } } : { key: 'apps.version_line', values: { version: app.version } };
}

/** Apps per category section of the store home. */
export const STORE_SECTION_SIZE = 6;
/** A category section links to all its apps when it has more than this many. */
export const SEE_ALL_ABOVE = 3;
export const RECOMMENDED_LIMIT = 6;

export interface StoreSection {
  category: AppCategory;
  apps: VeyraSysApp[];
  seeAll: boolean;
}

export interface StoreHome {
  recommended: VeyraSysApp[];
  sections: StoreSection[];
}

/**
 * The store home: the recommendations (or the catalogue's first six when
 * there are none), then one section per store category with its first six
 * apps; a category without apps has no section.
 */
export function storeHome(catalogue: readonly VeyraSysApp[], recommended: readonly VeyraSysApp[], categories: readonly AppCategory[]): StoreHome {
  const byCategory = new Map<string, VeyraSysApp[]>();
  for (const app of catalogue) {
    const list = byCategory.get(app.category);
    if (list) list.push(app);
    else byCategory.set(app.category, [app]);
  }
  const sections: StoreSection[] = [];
  for (const category of categories) {
    const apps = byCategory.get(category.id) ?? [];
    if (apps.length === 0) continue;
    sections.push({ category, apps: apps.slice(0, STORE_SECTION_SIZE), seeAll: apps.length > SEE_ALL_ABOVE });
  }
  return { recommended: (recommended.length > 0 ? recommended : catalogue).slice(0, RECOMMENDED_LIMIT), sections };
}

/** The category menu: "all" first (the sum of the counts), then the store's categories. */
export function categoryMenu(categories: readonly AppCategory[]): Array<{ id: string | null; name: string | null; count: number }> {
  const total = categories.reduce((sum, c) => sum + c.count, 0);
  return [{ id: null, name: null, count: total }, ...categories.map((c) => ({ id: c.id, name: c.name, count: c.count }))];
}
