import { useMemo, useState } from 'react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { RouterProvider } from 'react-router';
import { ClientConfigProvider } from '../shared/config/ClientConfigContext';
import type { ClientConfig } from '../shared/config/clientConfig';
import { UpdateGate } from '../features/app-update';
import { ScreenSizeProvider } from '../shared/screen-size';
import { PORTAL_ROOT_ID, PortalContainerProvider } from '../shared/ui';
import { ConfigLoader } from './ConfigLoader';
import { FeatureCheck } from './FeatureCheck';
import { createAppRouter } from './router';

function ConfiguredApp({ config }: { config: ClientConfig }) {
  // One router per loaded configuration, kept for the life of the page.
  const router = useMemo(() => createAppRouter(config), [config]);
  const [queryClient] = useState(() => new QueryClient({ defaultOptions: { queries: { retry: false, refetchOnWindowFocus: false } } }));
  return (
    <ClientConfigProvider value={config}>
      <QueryClientProvider client={queryClient}>
        <RouterProvider router={router} />
      </QueryClientProvider>
    </ClientConfigProvider>
  );
}

/** The application tree. */
export function App() {
  const portalRoot = useMemo(() => document.getElementById(PORTAL_ROOT_ID), []);
  return (
    <PortalContainerProvider value={portalRoot}>
      <ScreenSizeProvider>
        <UpdateGate />
        <FeatureCheck>
          <ConfigLoader>{(config) => <ConfiguredApp config={config} />}</ConfigLoader>
        </FeatureCheck>
      </ScreenSizeProvider>
    </PortalContainerProvider>
  );
}
