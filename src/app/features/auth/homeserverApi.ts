// The few Client-Server calls the signed-out screens make. They go through
// the shared HTTP client, not the Matrix client library, so the login route
// stays small.
import { isRecord } from '../../shared/utils/values';
import { getJson } from '../../system/client/http';
import { noteAnsweredVersions } from '../../system/client/serverInfo/answeredVersions';

/** Fails unless the origin answers "/versions" like a Matrix homeserver. */
export async function checkHomeserverVersions(apiBase: string, signal?: AbortSignal): Promise<string[]> {
  const { data } = await getJson(`${apiBase}/_matrix/client/versions`, { signal });
  if (!isRecord(data) || !Array.isArray(data.versions)) {
    throw new Error('Homeserver URL does not appear to be a valid Matrix homeserver');
  }
  // The start after the login goes on with this answer instead of asking again.
  noteAnsweredVersions(apiBase, data);
  return data.versions.filter((v): v is string => typeof v === 'string');
}

export interface LoginFlows {
  /** Flow types in the server's order. */
  types: string[];
  password: boolean;
  token: boolean;
  /** Recognised, never offered: single sign-on happens on the server's page. */
  sso: boolean;
}

export function parseLoginFlows(body: unknown): LoginFlows {
  if (isRecord(body) && typeof body.errcode === 'string') throw new Error('Failed to load auth flow!');
  if (!isRecord(body) || !Array.isArray(body.flows)) throw new Error('Missing auth flow!');
  const types = body.flows
    .map((flow) => (isRecord(flow) && typeof flow.type === 'string' ? flow.type : null))
    .filter((type): type is string => type !== null);
  return {
    types,
    password: types.includes('m.login.password'),
    token: types.includes('m.login.token'),
    sso: types.includes('m.login.sso') || types.includes('m.login.cas'),
  };
}

export async function loadLoginFlows(apiBase: string, signal?: AbortSignal): Promise<LoginFlows> {
  let body: unknown;
  try {
    ({ data: body } = await getJson(`${apiBase}/_matrix/client/v3/login`, { signal }));
  } catch (err) {
    if (err instanceof Error && err.name === 'AbortError') throw err;
    throw new Error('Failed to load auth flow!', { cause: err });
  }
  return parseLoginFlows(body);
}
