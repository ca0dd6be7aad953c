// The page's one client root, wired to the real lifecycle operations.
import { installAccountDataRouting, runFirstPreparedActions, watchServerEndedSession } from '../../system/client/lifecycle/clientEvents';
import { initClient, releaseStartupRequests } from '../../system/client/lifecycle/initClient';
import { isTeardownStarted } from '../../system/client/lifecycle/logout';
import { startClient } from '../../system/client/lifecycle/startClient';
import { afterFirstPaint } from '../../system/client/lifecycle/afterFirstPaint';
import { keepSyncStoreFresh } from '../../system/client/lifecycle/syncStoreSaving';
import { checkHomeserverVersions, loadAnsweredVersions, loadServerInfo, loadStoredVersions, setServerInfo, setServerVersions, storeVersions, type ServerVersions } from '../../system/client/serverInfo';
import type { MatrixClient } from 'matrix-js-sdk';
import { createLogger } from '../../system/observability/logger';
import { loadFallbackSession } from '../../system/session/session';
import { ClientRootController } from './clientRootController';

const log = createLogger('ClientRoot');

let controller: ClientRootController | null = null;
let loadedClient: MatrixClient | null = null;

function applyVersions(client: MatrixClient, versions: ServerVersions): void {
  setServerVersions(versions);
  loadServerInfo(client, client.baseUrl, versions).then(setServerInfo, (error: unknown) => log.warn('Could not load the server information:', error));
}

export function pageClientRoot(): ClientRootController {
  controller ??= new ClientRootController({
    loadSession: loadFallbackSession,
    checkVersions: checkHomeserverVersions,
    storedVersions: (baseUrl) => loadStoredVersions(baseUrl),
    freshVersions: (baseUrl) => loadAnsweredVersions(baseUrl),
    // A check answered after a logout began writes nothing back into the wiped storage.
    rememberVersions: (baseUrl, versions) => {
      if (!isTeardownStarted()) storeVersions(baseUrl, versions);
    },
    onVersionsRefreshed: (versions) => {
      if (loadedClient && !isTeardownStarted()) applyVersions(loadedClient, versions);
    },
    initClient: (session, onStage) => initClient(session, { onStage }),
    startClient: async (client) => {
      await startClient(client);
      // A logout that began while the start was on its way stopped a client that was not running yet.
      if (isTeardownStarted()) client.stopClient();
    },
    onClientCreated: (client) => {
      installAccountDataRouting(client);
      keepSyncStoreFresh(client);
      watchServerEndedSession(client);
    },
    onFirstPrepared: (client) => {
      // Key-backup check, app platform and the like: nothing the first screen shows waits for them.
      afterFirstPaint(() => {
        releaseStartupRequests(client);
        if (!isTeardownStarted()) runFirstPreparedActions(client);
      });
    },
    onLoaded: (client, versions) => {
      if (isTeardownStarted()) return;
      loadedClient = client;
      applyVersions(client, versions);
    },
  });
  return controller;
}
