export * from './build';
export * from './clientConfig';
export * from './homeserver';
export { ClientConfigProvider, useClientConfig } from './ClientConfigContext';
export { ENDPOINTS } from './endpoints';
