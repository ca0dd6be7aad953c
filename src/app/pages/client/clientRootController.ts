// The messenger route's start-up: stored session → versions check and client
// creation side by side → start → first sync. One controller per page, so
// the client is created once however often the route mounts.
import { ClientEvent, type MatrixClient, type SyncState } from 'matrix-js-sdk';
import { createStore, type StoreApi } from 'zustand/vanilla';
import type { ServerVersions } from '../../system/client/serverInfo';
import { NO_SERVER_VERSIONS } from '../../system/client/serverInfo';
import { syncReadiness } from '../../system/client/lifecycle/clientEvents';
import type { CreationStage } from '../../system/client/lifecycle/initClient';
import { createLogger } from '../../system/observability/logger';
import type { Session } from '../../system/session/session';

const log = createLogger('ClientRoot');

export type Step<T> = { status: 'idle' } | { status: 'pending' } | { status: 'done'; value: T } | { status: 'failed'; error: unknown };

export interface ClientRootState {
  /** undefined while loading; null when there is none. */
  session: Session | null | undefined;
  versions: Step<ServerVersions>;
  creation: Step<MatrixClient>;
  start: Step<true>;
  /** The first sync is prepared (or went to the error state): the splash can go. */
  synced: boolean;
  /** The slow step of the client's creation under way. */
  creationStage: CreationStage | null;
  /** The first sync failed at least once and is being tried again. */
  syncRetrying: boolean;
}

export type FailedStage = 'versions' | 'create' | 'start';

export type ClientRootView =
  | { kind: 'loading'; client: MatrixClient | null }
  | { kind: 'no-session' }
  | { kind: 'failed'; stage: FailedStage; error: unknown; client: MatrixClient | null }
  | { kind: 'ready'; client: MatrixClient; versions: ServerVersions };

const idle = { status: 'idle' } as const;
const pending = { status: 'pending' } as const;

export const INITIAL_CLIENT_ROOT_STATE: ClientRootState = {
  session: undefined,
  versions: idle,
  creation: idle,
  start: idle,
  synced: false,
  creationStage: null,
  syncRetrying: false,
};

/** How long the splash waits before it says what a start is waiting for. */
export const SLOW_START_MS = 20_000;

/** What a start that takes long is waiting for. */
export type SlowStartReason = 'local-database' | 'encryption' | 'server' | 'server-unreachable';

/**
 * Why the start is still on its way, or null when nothing is pending (the
 * splash is about to go, or a failure dialog shows). The local stores and the
 * encryption engine are what another tab of the same profile can hold up;
 * everything else waits for the server.
 */
export function slowStartReason(state: ClientRootState): SlowStartReason | null {
  if (clientRootView(state).kind !== 'loading') return null;
  if (state.creation.status === 'pending') return state.creationStage === 'stores' ? 'local-database' : state.creationStage === 'crypto' ? 'encryption' : 'local-database';
  if (state.session === undefined) return 'local-database';
  return state.syncRetrying ? 'server-unreachable' : 'server';
}

const clientOf = (state: ClientRootState): MatrixClient | null => (state.creation.status === 'done' ? state.creation.value : null);

/** What the route shows for a state. */
export function clientRootView(state: ClientRootState): ClientRootView {
  if (state.session === null) return { kind: 'no-session' };
  const client = clientOf(state);
  if (state.versions.status === 'failed') return { kind: 'failed', stage: 'versions', error: state.versions.error, client };
  if (state.creation.status === 'failed') return { kind: 'failed', stage: 'create', error: state.creation.error, client };
  if (state.start.status === 'failed') return { kind: 'failed', stage: 'start', error: state.start.error, client };
  if (client && state.synced && state.versions.status === 'done') return { kind: 'ready', client, versions: state.versions.value };
  return { kind: 'loading', client };
}

export interface ClientRootOps {
  loadSession(): Promise<Session | null>;
  checkVersions(baseUrl: string): Promise<ServerVersions>;
  /** The versions the last successful check found for `baseUrl` (kept by the page), if any. */
  storedVersions?(baseUrl: string): ServerVersions | null;
  /** The versions `baseUrl` told this page moments ago (the login screen's check): used without asking again. */
  freshVersions?(baseUrl: string): ServerVersions | null;
  /** Keeps the versions a check found, for the next start. */
  rememberVersions?(baseUrl: string, versions: ServerVersions): void;
  /** A check that ran after the start went on with stored versions found these. */
  onVersionsRefreshed?(versions: ServerVersions): void;
  initClient(session: Session, onStage: (stage: CreationStage) => void): Promise<MatrixClient>;
  startClient(client: MatrixClient): Promise<void>;
  /** Right after creation: listeners that live as long as the client. */
  onClientCreated?(client: MatrixClient): void;
  onFirstPrepared?(client: MatrixClient): void;
  /** Once, when the route first shows the messenger. */
  onLoaded?(client: MatrixClient, versions: ServerVersions): void;
}

export class ClientRootController {
  readonly store: StoreApi<ClientRootState> = createStore<ClientRootState>(() => INITIAL_CLIENT_ROOT_STATE);
  private begun = false;
  private preparedBefore = false;
  private loaded = false;

  constructor(private readonly ops: ClientRootOps) {
    this.store.subscribe((state) => {
      const view = clientRootView(state);
      if (view.kind !== 'ready' || this.loaded) return;
      this.loaded = true;
      this.ops.onLoaded?.(view.client, view.versions);
    });
  }

  get state(): ClientRootState {
    return this.store.getState();
  }

  /** Loads the session, then checks the server and creates the client side by side. Runs once. */
  begin(): void {
    if (this.begun) return;
    this.begun = true;
    void this.ops.loadSession().then(
      (session) => {
        this.patch({ session });
        if (!session) return;
        void this.checkVersions();
        void this.create();
      },
      () => this.patch({ session: null }),
    );
  }

  /** The failure dialog's Retry: the versions check again, or start again when the client exists, otherwise create again. */
  retry(): void {
    const state = this.state;
    if (state.versions.status === 'failed') {
      void this.checkVersions();
      return;
    }
    if (clientOf(state)) void this.start();
    else if (state.creation.status === 'failed') void this.create();
  }

  /** Goes on without the versions: the list of versions is empty. */
  continueWithoutVersions(): void {
    if (this.state.versions.status === 'failed') this.patch({ versions: { status: 'done', value: NO_SERVER_VERSIONS } });
  }

  private patch(partial: Partial<ClientRootState>): void {
    this.store.setState(partial);
  }

  /**
   * Checks the server's versions. With versions stored by an earlier start the
   * start goes on with those at once and the check runs behind it: a warm
   * start does not wait for the server, and one while the server cannot be
   * reached starts from the stored state. Right after a login, the login
   * screen's answer is used and the server is not asked again.
   */
  private async checkVersions(): Promise<void> {
    const session = this.state.session;
    if (!session || this.state.versions.status === 'pending') return;
    const fresh = this.state.versions.status === 'failed' ? null : (this.ops.freshVersions?.(session.baseUrl) ?? null);
    if (fresh) {
      this.ops.rememberVersions?.(session.baseUrl, fresh);
      this.patch({ versions: { status: 'done', value: fresh } });
      return;
    }
    const stored = this.state.versions.status === 'failed' ? null : (this.ops.storedVersions?.(session.baseUrl) ?? null);
    this.patch({ versions: stored ? { status: 'done', value: stored } : pending });
    try {
      const versions = await this.ops.checkVersions(session.baseUrl);
      this.ops.rememberVersions?.(session.baseUrl, versions);
      this.patch({ versions: { status: 'done', value: versions } });
      if (stored) this.ops.onVersionsRefreshed?.(versions);
    } catch (error) {
      log.warn('The homeserver check failed:', error);
      if (!stored) this.patch({ versions: { status: 'failed', error } });
    }
  }

  private async create(): Promise<void> {
    const session = this.state.session;
    if (!session || this.state.creation.status === 'pending' || this.state.creation.status === 'done') return;
    this.patch({ creation: pending });
    let client: MatrixClient;
    try {
      client = await this.ops.initClient(session, (creationStage) => this.patch({ creationStage }));
    } catch (error) {
      log.error('Failed to create the Matrix client:', error);
      this.patch({ creation: { status: 'failed', error } });
      return;
    }
    this.ops.onClientCreated?.(client);
    this.watchSync(client);
    this.patch({ creation: { status: 'done', value: client } });
    await this.start();
  }

  private async start(): Promise<void> {
    const client = clientOf(this.state);
    if (!client || this.state.start.status === 'pending' || client.clientRunning) return;
    this.patch({ start: pending });
    try {
      await this.ops.startClient(client);
      this.patch({ start: { status: 'done', value: true } });
    } catch (error) {
      log.error('Failed to start the Matrix client:', error);
      this.patch({ start: { status: 'failed', error } });
    }
  }

  private watchSync(client: MatrixClient): void {
    if (client.isInitialSyncComplete()) {
      this.preparedBefore = true;
      this.patch({ synced: true });
    }
    client.on(ClientEvent.Sync, (state: SyncState) => {
      switch (syncReadiness(state, this.preparedBefore)) {
        case 'first-prepared':
          this.preparedBefore = true;
          this.ops.onFirstPrepared?.(client);
          this.patch({ synced: true });
          return;
        case 'prepared':
          this.patch({ synced: true });
          return;
        case 'retrying':
          if (!this.state.syncRetrying) this.patch({ syncRetrying: true });
          return;
        case 'error':
          log.warn('Matrix sync entered ERROR state — showing UI anyway');
          this.patch({ synced: true });
          return;
        default:
          return;
      }
    });
  }
}
