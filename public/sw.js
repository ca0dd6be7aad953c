/* Veyra service worker. It caches nothing: it lets a new deployment take
   over quickly and answers version requests. Its version changes with every
   release, so the browser's update check notices each one. */
const VERSION = '0.0.90';

self.addEventListener('install', () => {
  // Wait for the page to ask (SKIP_WAITING) so an open page is never swapped mid-task.
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('message', (event) => {
  const data = event.data;
  if (!data || typeof data !== 'object') return;
  if (data.type === 'SKIP_WAITING') {
    self.skipWaiting();
  } else if (data.type === 'GET_VERSION' && event.source) {
    event.source.postMessage({ type: 'VERSION', version: VERSION });
  }
});
