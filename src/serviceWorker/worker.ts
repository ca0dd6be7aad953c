// The service worker "/sw.js" of browser builds. It caches nothing: it lets a
// new deployment take over quickly, answers version requests, and adds the
// session's access token to the homeserver's authenticated media requests
// made by image and media elements, which cannot send it themselves. Built
// into dist/sw.js by tools/build-web.mjs; its bytes change with every
// version, so the browser's update check notices each release.
import {
  GET_VERSION,
  readTokenAnswer,
  requestKind,
  SKIP_WAITING,
  TOKEN_ANSWER_TIMEOUT_MS,
  TOKEN_ASK_INTERVAL_MS,
  TOKEN_ASKS,
  TOKEN_REQUEST,
  tokenMayBeSent,
  type TokenAnswer,
} from './rules';

// Only the parts of the worker scope used here (the client's type library is the page's).
interface WorkerClient {
  id: string;
  postMessage(message: unknown): void;
}
interface ExtendableEvent extends Event {
  waitUntil(work: Promise<unknown>): void;
}
interface FetchEvent extends ExtendableEvent {
  request: Request;
  clientId: string;
  respondWith(response: Promise<Response>): void;
}
interface MessageFromClient extends ExtendableEvent {
  data: unknown;
  source: (WorkerClient & { type?: string }) | null;
}
interface WorkerScope {
  clients: { claim(): Promise<void>; get(id: string): Promise<WorkerClient | undefined> };
  skipWaiting(): Promise<void>;
  addEventListener(type: 'install' | 'activate', listener: (event: ExtendableEvent) => void): void;
  addEventListener(type: 'fetch', listener: (event: FetchEvent) => void): void;
  addEventListener(type: 'message', listener: (event: MessageFromClient) => void): void;
}

const scope = self as unknown as WorkerScope;
const VERSION: string = __VEYRA_WEB_VERSION__;

/** Token requests waiting for the page's answer, by response key. */
const pending = new Map<string, { clientId: string; finish: (answer: TokenAnswer | null) => void }>();

scope.addEventListener('install', () => {
  // Waits for the page's SKIP_WAITING, so an open page is not swapped mid-task.
});

scope.addEventListener('activate', (event) => {
  event.waitUntil(scope.clients.claim());
});

scope.addEventListener('message', (event) => {
  const data = event.data;
  if (typeof data !== 'object' || data === null) return;
  const type = (data as { type?: unknown }).type;
  if (type === SKIP_WAITING) {
    void scope.skipWaiting();
    return;
  }
  if (type === GET_VERSION) {
    event.source?.postMessage({ type: 'VERSION', version: VERSION });
    return;
  }
  const answer = readTokenAnswer(data);
  if (!answer) return;
  const waiting = pending.get(answer.responseKey);
  // Only the page that was asked may answer.
  if (waiting && event.source?.id === waiting.clientId) waiting.finish(answer);
});

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Asks `client` once; no answer within the time-out counts as "no token". */
function askOnce(client: WorkerClient): Promise<TokenAnswer | null> {
  const responseKey = crypto.randomUUID();
  return new Promise((resolve) => {
    const timer = setTimeout(() => finish(null), TOKEN_ANSWER_TIMEOUT_MS);
    function finish(answer: TokenAnswer | null) {
      clearTimeout(timer);
      pending.delete(responseKey);
      resolve(answer);
    }
    pending.set(responseKey, { clientId: client.id, finish });
    try {
      client.postMessage({ type: TOKEN_REQUEST, responseKey });
    } catch {
      finish(null);
    }
  });
}

/** Right after login the token may not be stored yet: a few asks, a little apart. */
async function askForToken(client: WorkerClient): Promise<TokenAnswer | null> {
  for (let ask = 1; ask <= TOKEN_ASKS; ask++) {
    const answer = await askOnce(client);
    if (answer?.token) return answer;
    if (ask < TOKEN_ASKS) await sleep(TOKEN_ASK_INTERVAL_MS);
  }
  return null;
}

function withToken(request: Request, token: string): Request {
  const headers = new Headers({ Authorization: `Bearer ${token}` });
  // Media elements seek with ranges.
  const range = request.headers.get('Range');
  if (range) headers.set('Range', range);
  return new Request(request.url, { method: 'GET', headers, mode: 'cors', credentials: 'omit', cache: 'default', redirect: 'follow' });
}

async function fetchMedia(event: FetchEvent): Promise<Response> {
  const request = event.request;
  const client = event.clientId ? await scope.clients.get(event.clientId) : undefined;
  if (!client) return fetch(request);
  const first = await askForToken(client);
  if (!first?.token || !tokenMayBeSent(request.url, first.homeserver)) return fetch(request);

  const response = await fetch(withToken(request, first.token));
  if (response.status !== 401) return response;
  // The token may have been rotated while this request was on its way: one retry with the new one.
  const second = await askOnce(client);
  if (!second?.token || second.token === first.token || !tokenMayBeSent(request.url, second.homeserver)) return response;
  return fetch(withToken(request, second.token));
}

scope.addEventListener('fetch', (event) => {
  if (requestKind(event.request.method, event.request.url) !== 'media') return;
  event.respondWith(fetchMedia(event));
});
