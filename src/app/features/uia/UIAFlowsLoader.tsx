import type { ReactNode } from 'react';
import { pickSupportedFlow } from './flows';
import type { AuthData, AuthFlow } from './types';

export interface UIAFlowsLoaderProps {
  authData: AuthData;
  /** Shown when no flow can be completed in the app. */
  unsupported: ReactNode;
  children: (flow: AuthFlow) => ReactNode;
}

export function UIAFlowsLoader({ authData, unsupported, children }: UIAFlowsLoaderProps) {
  const flow = pickSupportedFlow(authData);
  return <>{flow ? children(flow) : unsupported}</>;
}
