// Service workers: none inside a native shell (its files come from the
// shell), "/sw.js" in a browser.
import { isShellRuntime } from './app/shared/platform/shell';
import { readNativeReleaseStamp } from './app/shared/platform/releaseStamp';
import { captureException } from './app/system/observability/reporting';
import { createLogger } from './app/system/observability/logger';
import { getSecureItem } from './app/system/session/secureStorage';
import { SESSION_ITEM_KEYS } from './app/system/session/session';

export const SERVICE_WORKER_URL = '/sw.js';
export const UPDATE_CHECK_INTERVAL_MS = 20 * 60 * 1000;

const log = createLogger('ServiceWorker');

/** Removes every worker and cache a browser visit left behind; reloads once if a worker was registered. */
export async function removeServiceWorkers(): Promise<void> {
  const container = navigator.serviceWorker;
  const [registrations, cacheNames] = await Promise.all([
    container ? container.getRegistrations().catch(() => []) : Promise.resolve([]),
    typeof caches !== 'undefined' ? caches.keys().catch(() => []) : Promise.resolve([]),
  ]);
  const removed = await Promise.all(registrations.map((r) => r.unregister().catch(() => false)));
  await Promise.all(cacheNames.map((name) => caches.delete(name).catch(() => false)));
  // Reload only when a worker really went away: a worker that refuses to
  // unregister must not make the page reload on every start.
  if (removed.some(Boolean)) window.location.reload();
}

function answerTokenRequests(container: ServiceWorkerContainer): void {
  container.addEventListener('message', (event: MessageEvent) => {
    const data = event.data as { type?: unknown; responseKey?: unknown } | null;
    if (!data || data.type !== 'token' || typeof data.responseKey !== 'string') return;
    const responseKey = data.responseKey;
    const source = event.source as ServiceWorker | null;
    void getSecureItem(SESSION_ITEM_KEYS.accessToken).then((token) => {
      source?.postMessage(token ? { responseKey, token } : { responseKey });
    });
  });
  // Messages queued before this point are only delivered after opting in.
  container.startMessages();
}

function activateWaiting(registration: ServiceWorkerRegistration): void {
  registration.waiting?.postMessage({ type: 'SKIP_WAITING' });
}

export async function registerServiceWorker(): Promise<void> {
  const container = navigator.serviceWorker;
  if (!container) return;
  answerTokenRequests(container);

  // A page that had no worker yet gets one without a reload; only a switch
  // from one worker to a newer one reloads, and only once.
  let controlled = Boolean(container.controller);
  let reloading = false;
  container.addEventListener('controllerchange', () => {
    const replaced = controlled;
    controlled = Boolean(container.controller);
    if (!replaced || reloading) return;
    reloading = true;
    window.location.reload();
  });

  let registration: ServiceWorkerRegistration;
  try {
    registration = await container.register(SERVICE_WORKER_URL, { scope: '/', type: 'classic' });
  } catch (err) {
    log.warn('Registration failed', err);
    captureException(err);
    return;
  }
  activateWaiting(registration);
  registration.addEventListener('updatefound', () => {
    const installing = registration.installing;
    installing?.addEventListener('statechange', () => {
      if (installing.state === 'installed' && container.controller) installing.postMessage({ type: 'SKIP_WAITING' });
    });
  });
  const checkForUpdate = () => registration.update().catch(() => undefined);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') void checkForUpdate();
  });
  setInterval(() => void checkForUpdate(), UPDATE_CHECK_INTERVAL_MS);
}

export function applyServiceWorkerPolicy(): Promise<void> {
  if (isShellRuntime() || readNativeReleaseStamp()) return removeServiceWorkers();
  return registerServiceWorker();
}
