import { createContext, useContext } from 'react';
import type { ClientConfig } from './clientConfig';

const ClientConfigContext = createContext<ClientConfig | null>(null);

export const ClientConfigProvider = ClientConfigContext.Provider;

/** The loaded "/config.json" (an empty record when the user chose to continue without it). */
export function useClientConfig(): ClientConfig {
  const config = useContext(ClientConfigContext);
  if (!config) throw new Error('useClientConfig used outside the configuration provider');
  return config;
}
