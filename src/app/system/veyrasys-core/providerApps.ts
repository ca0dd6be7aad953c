// Provider apps and what they add to the messenger: which installed apps
// load in the background, the rail item an app gets from its manifest, the
// checked form of a chat-header panel an app registers, and the clean-up when
// an app leaves the registry.
import { isRecord } from '../../shared/utils/values';
import type { InstalledApp, AppManifest } from './types';
import type { InstalledAppsRegistry } from './registry/installedApps';
import { removedIds } from './registry/rules';
import { INLINE_POSITION_ORDER } from './providers/rules';
import type { ChatHeaderInlineRegistration, InlinePanelPosition, NavigationMenuItemRegistration } from './providers';

/** Order of an automatic rail item whose manifest gives no priority (or 0). */
export const AUTOMATIC_NAVIGATION_ORDER = 50;
const MAX_TEXT = 200;

/** The installed, non-archived apps of kind "provider", by id. */
export function providerAppIds(apps: Readonly<Record<string, InstalledApp>>, archivedIds: readonly string[]): string[] {
  const archived = new Set(archivedIds);
  return Object.values(apps)
    .filter((app) => app.type === 'provider' && !archived.has(app.id))
    .map((app) => app.id)
    .sort();
}

/**
 * The rail item a provider app gets from its manifest: only with a
 * `navigation_menu`, an explicit `FullScreenContent`, and while neither the
 * wanted id nor any item of the same app exists yet.
 */
export function automaticNavigationItem(
  appId: string,
  manifest: AppManifest | null,
  explicitFullScreen: boolean,
  existing: readonly NavigationMenuItemRegistration[],
): NavigationMenuItemRegistration | null {
  const menu = manifest?.navigation_menu;
  if (manifest?.type !== 'provider' || !menu || !explicitFullScreen) return null;
  const id = menu.id || `${appId}-nav`;
  if (existing.some((item) => item.id === id || item.appId === appId)) return null;
  return {
    id,
    appId,
    title: (menu.title || manifest.name || appId).slice(0, MAX_TEXT),
    icon: menu.icon || manifest.icon || 'Box',
    order: menu.priority || AUTOMATIC_NAVIGATION_ORDER,
  };
}

const text = (value: unknown): string | undefined => (typeof value === 'string' && value.trim() !== '' ? value.slice(0, MAX_TEXT) : undefined);

/**
 * A chat-header panel as an app registered it, in the form the screens can
 * draw: texts are texts, the availability check is a function or absent.
 * Anything without an id is refused.
 */
export function checkedInlineRegistration(raw: unknown, appId: string): ChatHeaderInlineRegistration {
  if (!isRecord(raw)) throw new Error('An inline panel registration must be an object');
  const id = text(raw.id);
  if (!id) throw new Error('An inline panel registration needs an id');
  const position = typeof raw.position === 'string' ? raw.position : 'after_info';
  const panel: ChatHeaderInlineRegistration = {
    id,
    title: text(raw.title) ?? id,
    icon: text(raw.icon) ?? 'Box',
    // A position outside the known four is kept: such a panel sorts first and gets no button.
    position: (INLINE_POSITION_ORDER.includes(position as InlinePanelPosition) ? position : position.slice(0, 40)) as InlinePanelPosition,
    appId,
  };
  if (typeof raw.priority === 'number' && Number.isFinite(raw.priority)) panel.priority = raw.priority;
  if (typeof raw.displayMode === 'string') panel.displayMode = raw.displayMode;
  if (typeof raw.isAvailable === 'function') {
    const check = raw.isAvailable as (roomId: string) => unknown;
    panel.isAvailable = (roomId: string) => check(roomId) === true;
  }
  return panel;
}

/** The provider store operations the clean-up needs. */
export interface ProviderCleanup {
  navigationMenuItems: readonly NavigationMenuItemRegistration[];
  chatHeaderInlinePanels: ReadonlyMap<string, readonly ChatHeaderInlineRegistration[]>;
  unregisterNavigationMenuItem(itemId: string): void;
  unregisterChatHeaderInlinePanel(appId: string, panelId: string): void;
}

/** Removes what an app added to the messenger: its rail items and its chat-header panels. */
export function removeAppRegistrations(store: ProviderCleanup, appId: string): void {
  for (const item of store.navigationMenuItems.filter((i) => i.appId === appId)) store.unregisterNavigationMenuItem(item.id);
  for (const panel of store.chatHeaderInlinePanels.get(appId) ?? []) store.unregisterChatHeaderInlinePanel(appId, panel.id);
}

/** An app that leaves the registry (on any device) takes its rail items and header panels with it. */
export function watchRegistryForProviders(registry: InstalledAppsRegistry, providers: { getState(): ProviderCleanup }): () => void {
  return registry.subscribe((next, previous) => {
    if (next.apps === previous.apps) return;
    for (const id of removedIds(previous.apps, next.apps)) removeAppRegistrations(providers.getState(), id);
  });
}
