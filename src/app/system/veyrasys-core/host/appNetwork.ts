// An app's way out to the network: everything goes to the maker's gateway,
// either straight (its own app and backend paths) or through its HTTP proxy.
import { requestJson } from '../../client/http';
import { VEYRASYS_CONFIG, getWebAppGatewayUrl, getWebAppTicketUrl, getWsProxyUrl } from '../config';
import { isRecord } from '../../../shared/utils/values';

export const PROXY_TIMEOUT_MS = 10_000;

export interface AppFetchOptions {
  method?: string;
  headers?: HeadersInit;
  body?: BodyInit | null;
  signal?: AbortSignal;
}

export interface NetworkDeps {
  fetch: typeof fetch;
  gatewayUrl: string;
}

const defaultDeps = (): NetworkDeps => ({ fetch: globalThis.fetch.bind(globalThis), gatewayUrl: VEYRASYS_CONFIG.GATEWAY_URL });

function headerObject(headers: HeadersInit | undefined): Record<string, string> {
  const out: Record<string, string> = {};
  if (!headers) return out;
  new Headers(headers).forEach((value, name) => {
    out[name] = value;
  });
  return out;
}

/** Whether `url` is one of the gateway's own paths that an app may call directly. */
export function isDirectGatewayUrl(url: string, gatewayUrl: string): boolean {
  return url.startsWith(`${gatewayUrl}/api/apps/`) || url.startsWith(`${gatewayUrl}/api/backends/`);
}

async function responseFrom(reply: Response): Promise<Response> {
  const bytes = await reply.arrayBuffer();
  // Statuses a Response cannot be built with (1xx, 204 with a body …) come back as they are.
  const nullBody = [101, 204, 205, 304].includes(reply.status);
  return new Response(nullBody ? null : bytes, { status: reply.status, statusText: reply.statusText, headers: reply.headers });
}

/** The app HTTP operation (permission already checked). Every status is handed to the app. */
export async function appFetch(url: string, options: AppFetchOptions, token: string | null, deps: NetworkDeps = defaultDeps()): Promise<Response> {
  const target = String(url);
  if (isDirectGatewayUrl(target, deps.gatewayUrl)) {
    const headers = headerObject(options.headers);
    if (token) headers.Authorization = `Bearer ${token}`;
    const reply = await deps.fetch(target, { method: options.method ?? 'GET', headers, body: options.body ?? undefined, signal: options.signal });
    return responseFrom(reply);
  }
  const headers: Record<string, string> = { 'Content-Type': 'application/json' };
  if (token) headers.Authorization = `Bearer ${token}`;
  const reply = await deps.fetch(deps.gatewayUrl + VEYRASYS_CONFIG.GATEWAY.HTTP_PROXY, {
    method: 'POST',
    headers,
    body: JSON.stringify({
      url: target,
      method: options.method ?? 'GET',
      headers: headerObject(options.headers),
      body: options.body ?? undefined,
      timeout_ms: PROXY_TIMEOUT_MS,
    }),
    signal: options.signal,
  });
  return responseFrom(reply);
}

/** A WebSocket to `url` through the gateway; the token travels as the one subprotocol. */
export function appWebSocket(url: string, token: string | null, make: (url: string, protocols?: string[]) => WebSocket = (u, p) => new WebSocket(u, p)): WebSocket {
  const address = getWsProxyUrl(String(url)).replace(/^http/, 'ws');
  return token ? make(address, [`veyrasys-bearer.${token}`]) : make(address);
}

export const webAppUrl = (url: string, appId: string) => getWebAppGatewayUrl(String(url), appId);

/** The gateway address of a web page with a short-lived ticket for the signed-in user. */
export async function authorizedWebAppUrl(url: string, appId: string, token: string | null): Promise<string> {
  const { data } = await requestJson(getWebAppTicketUrl(String(url), appId), {
    method: 'GET',
    headers: token ? { Authorization: `Bearer ${token}` } : {},
  });
  if (!isRecord(data) || typeof data.ticket !== 'string') throw new Error('The gateway gave no ticket');
  return `${getWebAppGatewayUrl(String(url), appId)}&ticket=${encodeURIComponent(data.ticket)}`;
}

