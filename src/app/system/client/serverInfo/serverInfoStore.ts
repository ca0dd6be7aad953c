// The page's knowledge of its homeserver, offered to every messenger screen.
import type { Capabilities } from 'matrix-js-sdk';
import { useStore } from 'zustand';
import { createStore } from 'zustand/vanilla';
import { GENERIC_HOMESERVER_PROFILE, type HomeserverProfile } from './homeserverProfile';
import { NO_SERVER_VERSIONS, type MediaConfig, type ServerInfo, type ServerVersions } from './serverInfo';

export interface ServerInfoState {
  /** The spec versions and unstable features of /versions; empty when the check was skipped. */
  versions: ServerVersions;
  /** Generic until the server information has loaded, and whenever it fails. */
  profile: HomeserverProfile;
  /** Empty when unavailable. */
  capabilities: Capabilities;
  mediaConfig: MediaConfig;
}

const initial = (): ServerInfoState => ({
  versions: NO_SERVER_VERSIONS,
  profile: GENERIC_HOMESERVER_PROFILE,
  capabilities: {},
  mediaConfig: {},
});

export const serverInfoStore = createStore<ServerInfoState>(initial);

export function setServerVersions(versions: ServerVersions): void {
  serverInfoStore.setState({ versions });
}

export function setServerInfo(info: ServerInfo): void {
  serverInfoStore.setState({
    profile: info.profile,
    capabilities: info.capabilities ?? {},
    mediaConfig: info.mediaConfig ?? {},
  });
}

export function resetServerInfo(): void {
  serverInfoStore.setState(initial(), true);
}

export function useServerInfo<T>(selector: (state: ServerInfoState) => T): T {
  return useStore(serverInfoStore, selector);
}

export function useHomeserverProfile(): HomeserverProfile {
  return useStore(serverInfoStore, (state) => state.profile);
}
