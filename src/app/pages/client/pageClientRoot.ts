// The page's one client root, wired to the real lifecycle operations.
import { installAccountDataRouting, runFirstPreparedActions, watchServerEndedSession } from '../../system/client/lifecycle/clientEvents';
import { initClient } from '../../system/client/lifecycle/initClient';
import { startClient } from '../../system/client/lifecycle/startClient';
import { checkHomeserverVersions, loadServerInfo, setServerInfo, setServerVersions } from '../../system/client/serverInfo';
import { createLogger } from '../../system/observability/logger';
import { loadFallbackSession } from '../../system/session/session';
import { ClientRootController } from './clientRootController';

const log = createLogger('ClientRoot');

let controller: ClientRootController | null = null;

export function pageClientRoot(): ClientRootController {
  controller ??= new ClientRootController({
    loadSession: loadFallbackSession,
    checkVersions: checkHomeserverVersions,
    initClient: (session) => initClient(session),
    startClient: (client) => startClient(client),
    onClientCreated: (client) => {
      installAccountDataRouting(client);
      watchServerEndedSession(client);
    },
    onFirstPrepared: runFirstPreparedActions,
    onLoaded: (client, versions) => {
      setServerVersions(versions);
      loadServerInfo(client, client.baseUrl, versions).then(setServerInfo, (error: unknown) => log.warn('Could not load the server information:', error));
    },
  });
  return controller;
}
