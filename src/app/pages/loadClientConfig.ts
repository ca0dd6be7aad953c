import { parseClientConfig, type ClientConfig } from '../shared/config/clientConfig';
import { getJson } from '../system/client/http';

export const CLIENT_CONFIG_PATH = '/config.json';

/**
 * Fetches "/config.json". HTTP errors, network failures and the time-out
 * fail; a body that is not JSON is a configuration without members.
 */
export async function loadClientConfig(): Promise<ClientConfig> {
  const response = await getJson(CLIENT_CONFIG_PATH, { cache: 'no-cache' });
  return parseClientConfig(response.data);
}
