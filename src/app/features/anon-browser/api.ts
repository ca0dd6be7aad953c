// Requests to the browser service. Creating and deleting a session carry the
// user's Matrix access token as the service's contract asks; the token is
// given only to the configured service over https (or on this machine).
import { requestJson, type HttpResponse } from '../../system/client/http';
import { ANON_BROWSER_TIMEOUT_MS, ANON_BROWSER_URL } from './config';
import { mayCarryToken, parseCountries, parseSessionReply, type BrowserSession } from './rules';

export interface CreateSessionBody {
  /** Empty for automatic. */
  country: string;
  /** Empty for none. */
  url: string;
  width: number;
  height: number;
}

type Request = (url: string, options: Parameters<typeof requestJson>[1]) => Promise<HttpResponse<unknown>>;

export interface BrowserApi {
  createBrowserSession(token: string, body: CreateSessionBody): Promise<BrowserSession>;
  deleteBrowserSession(token: string, sessionId: string): Promise<void>;
  fetchBrowserCountries(): Promise<string[]>;
}

export class BrowserServiceError extends Error {
  override name = 'BrowserServiceError';
}

export function createBrowserApi(serviceUrl: string = ANON_BROWSER_URL, request: Request = requestJson): BrowserApi {
  const bearer = (token: string) => {
    if (!mayCarryToken(serviceUrl)) throw new BrowserServiceError('The browser service is not reached over https; the access token stays here');
    return { Authorization: `Bearer ${token}` };
  };
  return {
    async createBrowserSession(token, body) {
      const { data } = await request(`${serviceUrl}/api/session`, {
        method: 'POST',
        headers: bearer(token),
        json: { country: body.country, url: body.url, width: body.width || 0, height: body.height || 0 },
        timeoutMs: ANON_BROWSER_TIMEOUT_MS,
      });
      const session = parseSessionReply(data);
      if (!session) throw new BrowserServiceError('The browser service answered without a usable session');
      return session;
    },
    async deleteBrowserSession(token, sessionId) {
      const { status } = await request(`${serviceUrl}/api/session/${encodeURIComponent(sessionId)}`, {
        method: 'DELETE',
        headers: bearer(token),
        acceptAnyStatus: true,
        timeoutMs: ANON_BROWSER_TIMEOUT_MS,
      });
      // 404: the service already reaped it.
      if ((status < 200 || status > 299) && status !== 404) throw new BrowserServiceError(`Deleting the browser session answered ${status}`);
    },
    async fetchBrowserCountries() {
      const { data } = await request(`${serviceUrl}/api/pool/countries`, { method: 'GET', timeoutMs: ANON_BROWSER_TIMEOUT_MS });
      return parseCountries(data);
    },
  };
}
