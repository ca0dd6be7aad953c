// The running client, offered to every screen mounted inside the messenger route.
import type { MatrixClient } from 'matrix-js-sdk';
import { createContext, useContext } from 'react';

export const MatrixClientContext = createContext<MatrixClient | null>(null);
MatrixClientContext.displayName = 'MatrixClientContext';

/** The page's running client; only inside the messenger route, once it has loaded. */
export function useMatrixClient(): MatrixClient {
  const client = useContext(MatrixClientContext);
  if (!client) throw new Error('useMatrixClient is used outside the running messenger');
  return client;
}
