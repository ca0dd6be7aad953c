// The signed-out screens' server: the choice among the offered servers and
// the connection to it (versions check, then login flows). The layout owns
// it; the login and reset screens read it.
import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import { useClientConfig } from '../../shared/config/ClientConfigContext';
import { canonicalHomeserverName, clientSignInServers, resolveHomeserverApiBase } from '../../shared/config/homeserver';
import { createLogger } from '../../system/observability/logger';
import { checkHomeserverVersions, loadLoginFlows, type LoginFlows } from './homeserverApi';
import { readRememberedServer, rememberServer, selectSignInServer } from './serverChoice';

const log = createLogger('Auth');

export type AuthConnection =
  | { status: 'connecting' }
  | { status: 'loadingFlows' }
  | { status: 'ready'; flows: LoginFlows }
  | { status: 'connectFailed' }
  | { status: 'flowsFailed' };

export interface AuthServerState {
  /** Offered servers, in configuration order (never empty). */
  servers: string[];
  /** The selected server as configured. */
  server: string;
  /** Its canonical name, as shown to the user. */
  serverName: string;
  /** Its Client-Server API origin. */
  baseUrl: string;
  selectServer: (server: string) => void;
  connection: AuthConnection;
}

const AuthServerContext = createContext<AuthServerState | null>(null);

function useConnection(baseUrl: string): AuthConnection {
  const [state, setState] = useState<{ baseUrl: string; connection: AuthConnection }>({ baseUrl, connection: { status: 'connecting' } });
  useEffect(() => {
    const controller = new AbortController();
    const set = (connection: AuthConnection) => {
      if (!controller.signal.aborted) setState({ baseUrl, connection });
    };
    set({ status: 'connecting' });
    void (async () => {
      try {
        await checkHomeserverVersions(baseUrl, controller.signal);
      } catch (err) {
        if (!controller.signal.aborted) log.warn('Homeserver check failed', err);
        set({ status: 'connectFailed' });
        return;
      }
      set({ status: 'loadingFlows' });
      try {
        set({ status: 'ready', flows: await loadLoginFlows(baseUrl, controller.signal) });
      } catch (err) {
        if (!controller.signal.aborted) log.warn('Login flows failed', err);
        set({ status: 'flowsFailed' });
      }
    })();
    // A newer server choice drops the older run's result.
    return () => controller.abort();
  }, [baseUrl]);
  // Until the effect has started for a new origin, report it as connecting.
  return state.baseUrl === baseUrl ? state.connection : { status: 'connecting' };
}

export function AuthServerProvider({ children }: { children: ReactNode }) {
  const config = useClientConfig();
  const servers = useMemo(() => clientSignInServers(config), [config]);
  const [chosen, setChosen] = useState<string | null>(readRememberedServer);
  // A remembered or chosen server that is no longer offered falls back to the first.
  const server = selectSignInServer(servers, chosen);
  const baseUrl = resolveHomeserverApiBase(server);
  const connection = useConnection(baseUrl);
  const selectServer = useCallback((next: string) => {
    setChosen(next);
    rememberServer(next);
  }, []);
  const value = useMemo<AuthServerState>(
    () => ({ servers, server, serverName: canonicalHomeserverName(server), baseUrl, selectServer, connection }),
    [servers, server, baseUrl, selectServer, connection],
  );
  return <AuthServerContext.Provider value={value}>{children}</AuthServerContext.Provider>;
}

export function useAuthServer(): AuthServerState {
  const state = useContext(AuthServerContext);
  if (!state) throw new Error('useAuthServer used outside the authentication layout');
  return state;
}
