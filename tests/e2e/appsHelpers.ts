// Helpers of the app-platform browser tests: the stand-ins' control API, the
// Apps section, and the probe test app that hands its host interface to the test.
import type { Page } from '@playwright/test';
import type { AppsTestHooks } from '../../src/app/pages/im/plugins/appsTestHooks';
import { expect } from './fixtures/test';

/** The app platform's test hooks of a page (in page functions). */
export type WithAppsHooks = { __veyraTest: { apps: AppsTestHooks } };

export const STORE_URL = () => process.env.E2E_STORE_URL!;
const CONTROL = () => process.env.E2E_APPS_CONTROL!;

export async function storeControl<T = unknown>(path: string, body?: unknown): Promise<T> {
  const res = await fetch(`${STORE_URL()}/_control/${path}`, {
    method: body === undefined ? 'GET' : 'POST',
    headers: { 'x-control-token': CONTROL(), 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!res.ok) throw new Error(`store control ${path}: ${res.status}`);
  return (await res.json()) as T;
}

export async function storeRequestCount(path: string): Promise<number> {
  const { requests } = await storeControl<{ requests: Record<string, number> }>('stats');
  return requests[path] ?? 0;
}

export async function gatewayStats(): Promise<{ stats: Array<{ appId: string; action: string; userId: string | null }>; proxied: Array<{ url: string }> }> {
  const res = await fetch(`${process.env.E2E_GATEWAY_URL}/_control/stats`, { headers: { 'x-control-token': CONTROL() } });
  return res.json();
}

/** Waits for the app platform's start-up on the first prepared sync. */
export async function waitForAppPlatform(page: Page): Promise<void> {
  await expect.poll(() => page.evaluate(() => (window as unknown as Partial<WithAppsHooks>).__veyraTest?.apps?.started() ?? false), { timeout: 30_000 }).toBe(true);
}

export async function openAppsSection(page: Page): Promise<void> {
  await page.getByRole('navigation', { name: 'Sections' }).getByRole('button', { name: 'Apps' }).click();
  await expect(page.getByTestId('apps-sidebar')).toBeVisible();
}

/** Chooses a tab of the Apps sidebar (its label, which may be an icon with a hidden name). */
export async function showTab(page: Page, tab: 'My' | 'Web' | 'Store' | 'Archive'): Promise<void> {
  await page
    .getByTestId('apps-sidebar')
    .getByRole('group', { name: 'Apps section' })
    .locator('label')
    .filter({ has: page.getByText(tab, { exact: true }) })
    .click();
}

/** Opens a store app's page from the store home or search results, by the app's name. */
export async function openStorePage(page: Page, name: string): Promise<void> {
  const search = page.getByRole('searchbox', { name: 'Search apps...' });
  await search.fill(name);
  await page.getByRole('list', { name: 'Search results' }).getByRole('button', { name: new RegExp(`^${escapeRegExp(name)}`) }).click();
  await expect(page.getByRole('heading', { name, level: 2 })).toBeVisible();
}

export const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
/** A row of the installed list, by the app's name (its accessible name goes on with the version line). */
export const installedRow = (page: Page, name: string) =>
  page.getByRole('list', { name: 'My Apps' }).getByRole('button', { name: new RegExp(`^${escapeRegExp(name)}( Pinned)? v`) });

/** Installs a catalogue app without the dialog (as the dialog would) and waits until the list shows it. */
export async function installByHook(page: Page, appId: string): Promise<void> {
  expect(await page.evaluate((id) => (window as unknown as WithAppsHooks).__veyraTest.apps.install(id), appId)).toBe(true);
}

/** Opens an installed app in the Apps section by its row. */
export async function openInstalledApp(page: Page, name: string): Promise<void> {
  await openAppsSection(page);
  await showTab(page, 'My');
  await installedRow(page, name).click();
}

/** Opens a probe app and waits until its host interface is in the page. */
export async function openProbe(page: Page, appId = 'test.probe'): Promise<void> {
  await openInstalledApp(page, appId === 'test.probe' ? 'Probe probe' : 'Probe probe.nested');
  await page.waitForFunction((id) => Boolean((window as unknown as { __veyraProbe?: Record<string, unknown> }).__veyraProbe?.[id]), appId);
}

/** Runs `fn` in the page with the probe's host interface. */
export function withProbe<R, A = undefined>(page: Page, appId: string, fn: (api: ProbeApi, arg: A) => R | Promise<R>, arg?: A): Promise<R> {
  return page.evaluate(
    async ({ id, source, value }) => {
      const api = (window as unknown as { __veyraProbe: Record<string, unknown> }).__veyraProbe[id];
      // eslint-disable-next-line no-new-func
      const run = new Function('api', 'arg', `return (${source})(api, arg);`) as (api: unknown, arg: unknown) => unknown;
      return run(api, value);
    },
    { id: appId, source: fn.toString(), value: arg as unknown },
  ) as Promise<R>;
}

/** The parts of the host interface the tests call. */
export interface ProbeApi {
  appId: string;
  user: { userId: string; displayName?: string };
  auth: { getToken(): string | null; isAuthenticated(): boolean };
  fetch(url: string, options?: RequestInit): Promise<Response>;
  network: { websocket(url: string): Promise<WebSocket> };
  storage: {
    get(key: string): string | null;
    set(key: string, value: string): void;
    remove(key: string): void;
    clear(): void;
    keys(): string[];
    size(): number;
  };
  permissions: { check(p: string): boolean; request(p: string): Promise<boolean>; listGranted(): string[] };
  i18n: { t(key: string, params?: Record<string, unknown>): string };
  matrix: { state: { set(roomId: string, type: string, content: object): Promise<string> }; rooms: { join(id: string): Promise<string>; list(): Promise<unknown[]> } };
  crypto: { secureStore: { get(key: string): Promise<string | null>; set(key: string, value: string): Promise<void> }; decrypt(r: object): Promise<unknown> };
  client: { setTheme(config: object): void };
}

declare global {
  interface Window {
    __veyraSideEffects?: string[];
  }
}

/** Calls the anonymous-browser stand-in's control API. */
export async function browserControl<T = unknown>(path: string, body?: unknown): Promise<T> {
  const res = await fetch(`${process.env.E2E_ANON_BROWSER_URL}/_control/${path}`, {
    method: body === undefined ? 'GET' : 'POST',
    headers: { 'x-control-token': CONTROL(), 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!res.ok) throw new Error(`browser control ${path}: ${res.status}`);
  return (await res.json()) as T;
}

export interface BrowserEvent {
  seq: number;
  kind: 'create' | 'delete' | 'input' | 'garbage' | 'stream-open';
  sessionId: string;
  userId: string;
  country?: string;
  url?: string;
  width?: number;
  height?: number;
  status?: number;
  message?: Record<string, unknown>;
}

/** What the anonymous-browser stand-in heard from one user, in order. */
export async function browserEvents(userId: string): Promise<BrowserEvent[]> {
  const { events } = await browserControl<{ events: BrowserEvent[] }>('log');
  return events.filter((e) => e.userId === userId);
}
