// Pure rules of the Apps section's lists.
import type { InstalledApp, VeyraSysApp } from '../../system/veyrasys-core';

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
