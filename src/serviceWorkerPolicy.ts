// Service workers: none inside a native shell (its files come from the
// shell), "/sw.js" in a browser.
import { isShellRuntime } from './app/shared/platform/shell';
import { readNativeReleaseStamp } from './app/shared/platform/releaseStamp';
import { captureException } from './app/system/observability/reporting';
import { createLogger } from './app/system/observability/logger';
import { getSecureItem } from './app/system/session/secureStorage';
import { SESSION_ITEM_KEYS } from './app/system/session/session';
import { isFromController, readTokenRequest, SKIP_WAITING } from './serviceWorker/rules';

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

/**
 * Answers the controlling worker's token requests with the stored access
 * token and the session's homeserver (the worker sends the token there only).
 * Messages from any other worker get no answer.
 */
export function answerTokenRequests(
  container: Pick<ServiceWorkerContainer, 'addEventListener' | 'startMessages' | 'controller'>,
  readItem: (key: string) => Promise<string | null> = getSecureItem,
): void {
  container.addEventListener('message', (event: MessageEvent) => {
    const request = readTokenRequest(event.data);
    if (!request || !isFromController(event.source, container.controller)) return;
    const worker = event.source as ServiceWorker;
    const { responseKey } = request;
    void Promise.all([readItem(SESSION_ITEM_KEYS.accessToken), readItem(SESSION_ITEM_KEYS.baseUrl)])
      .catch(() => [null, null])
      .then(([token, homeserver]) => {
        worker.postMessage({ responseKey, ...(token ? { token } : {}), ...(homeserver ? { homeserver } : {}) });
      });
  });
  // Messages queued before this point are only delivered after opting in.
  container.startMessages();
}

function activateWaiting(registration: ServiceWorkerRegistration): void {
  registration.waiting?.postMessage({ type: SKIP_WAITING });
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
      if (installing.state === 'installed' && container.controller) installing.postMessage({ type: SKIP_WAITING });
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
