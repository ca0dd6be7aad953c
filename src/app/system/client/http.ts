// The shared HTTP client for everything that does not go through the Matrix
// client library: one time-out, no retries, and the access token only for
// requests that ask for it.
import { getSecureItem } from '../session/secureStorage';
import { SESSION_ITEM_KEYS } from '../session/session';

export const HTTP_TIMEOUT_MS = 15_000;

export interface HttpRequestOptions {
  method?: string;
  headers?: Record<string, string>;
  /** Sent as JSON with a JSON content type. */
  json?: unknown;
  /** Sent as it is. */
  body?: BodyInit;
  /** Add "Authorization: Bearer <stored access token>" when a token is stored. */
  withAccessToken?: boolean;
  /** Hand back every status instead of failing outside 200–299. */
  acceptAnyStatus?: boolean;
  signal?: AbortSignal;
  timeoutMs?: number;
  credentials?: RequestCredentials;
  cache?: RequestCache;
}

export interface HttpResponse<T> {
  status: number;
  headers: Headers;
  url: string;
  data: T;
}

export type HttpErrorKind = 'status' | 'network' | 'timeout' | 'aborted';

/**
 * A failed request. Matrix error bodies surface as `errcode`, `httpStatus`
 * and `data`, the same shape as the Matrix client library's errors, so
 * `toFriendlyErrorMessage` reads both alike.
 */
export class HttpError extends Error {
  readonly kind: HttpErrorKind;
  readonly httpStatus?: number;
  readonly errcode?: string;
  readonly data?: Record<string, unknown>;
  readonly body?: unknown;

  constructor(kind: HttpErrorKind, message: string, init: { status?: number; body?: unknown; cause?: unknown } = {}) {
    super(message, init.cause === undefined ? undefined : { cause: init.cause });
    this.kind = kind;
    this.name = kind === 'network' ? 'ConnectionError' : kind === 'timeout' ? 'TimeoutError' : kind === 'aborted' ? 'AbortError' : 'HttpError';
    this.httpStatus = init.status;
    this.body = init.body;
    if (typeof init.body === 'object' && init.body !== null && !Array.isArray(init.body)) {
      this.data = init.body as Record<string, unknown>;
      const errcode = this.data.errcode;
      if (typeof errcode === 'string') this.errcode = errcode;
    }
  }
}

function parseBody(text: string): unknown {
  if (text === '') return text;
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

async function send<R>(url: string, options: HttpRequestOptions, read: (response: Response) => Promise<R>): Promise<R> {
  const headers: Record<string, string> = { ...options.headers };
  let body = options.body;
  if (options.json !== undefined) {
    headers['Content-Type'] ??= 'application/json';
    body = JSON.stringify(options.json);
  }
  if (options.withAccessToken) {
    const token = await getSecureItem(SESSION_ITEM_KEYS.accessToken);
    if (token) headers.Authorization = `Bearer ${token}`;
  }

  const controller = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    controller.abort();
  }, options.timeoutMs ?? HTTP_TIMEOUT_MS);
  const outer = options.signal;
  const onOuterAbort = () => controller.abort();
  if (outer) {
    if (outer.aborted) controller.abort();
    else outer.addEventListener('abort', onOuterAbort, { once: true });
  }

  try {
    const response = await fetch(url, {
      method: options.method ?? 'GET',
      headers,
      body,
      signal: controller.signal,
      credentials: options.credentials,
      cache: options.cache,
    });
    if (!options.acceptAnyStatus && (response.status < 200 || response.status > 299)) {
      const errorBody = parseBody(await response.text().catch(() => ''));
      const serverMessage =
        typeof errorBody === 'object' && errorBody !== null && typeof (errorBody as { error?: unknown }).error === 'string'
          ? (errorBody as { error: string }).error
          : `HTTP ${response.status}`;
      throw new HttpError('status', serverMessage, { status: response.status, body: errorBody });
    }
    // The time-out covers the body too: a stalled download fails like a stalled answer.
    return await read(response);
  } catch (err) {
    if (err instanceof HttpError) throw err;
    if (timedOut) throw new HttpError('timeout', `Request timed out after ${options.timeoutMs ?? HTTP_TIMEOUT_MS} ms`, { cause: err });
    if (controller.signal.aborted) throw new HttpError('aborted', 'Request aborted', { cause: err });
    throw new HttpError('network', err instanceof Error && err.message ? err.message : 'Network request failed', { cause: err });
  } finally {
    clearTimeout(timer);
    outer?.removeEventListener('abort', onOuterAbort);
  }
}

/** A JSON body; a body that is not valid JSON comes back as text. */
export function requestJson<T = unknown>(url: string, options: HttpRequestOptions = {}): Promise<HttpResponse<T | string>> {
  return send(url, options, async (response) => ({
    status: response.status,
    headers: response.headers,
    url: response.url,
    data: parseBody(await response.text()) as T | string,
  }));
}

export function getJson<T = unknown>(url: string, options: Omit<HttpRequestOptions, 'method' | 'json' | 'body'> = {}) {
  return requestJson<T>(url, { ...options, method: 'GET' });
}

/** The body as raw bytes. */
export function getBytes(url: string, options: Omit<HttpRequestOptions, 'method' | 'json' | 'body'> = {}): Promise<HttpResponse<Uint8Array>> {
  return send(url, { ...options, method: 'GET' }, async (response) => ({
    status: response.status,
    headers: response.headers,
    url: response.url,
    data: new Uint8Array(await response.arrayBuffer()),
  }));
}
