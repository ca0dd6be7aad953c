export {
  GENERIC_HOMESERVER_PROFILE,
  MUTUAL_ROOMS_FEATURES,
  PRODUCT_CAPABILITY_PATH,
  PRODUCT_NAMESPACE,
  computeHomeserverProfile,
  isProductHomeserver,
  type HomeserverProfile,
  type ProductCapabilityRecord,
  type ProductFeature,
  type ProductFeatureName,
} from './homeserverProfile';
export {
  NO_SERVER_VERSIONS,
  checkHomeserverVersions,
  fetchProductCapability,
  loadServerInfo,
  parseServerVersions,
  type GetJson,
  type MediaConfig,
  type ServerInfo,
  type ServerVersions,
} from './serverInfo';
export {
  serverInfoStore,
  setServerInfo,
  setServerVersions,
  resetServerInfo,
  useHomeserverProfile,
  useServerInfo,
  type ServerInfoState,
} from './serverInfoStore';
export { loadAnsweredVersions, loadStoredVersions, storeVersions, STORED_VERSIONS_KEY } from './storedVersions';
