import { createContext, useContext, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { PORTAL_ROOT_ID } from './config';

const PortalContainerContext = createContext<HTMLElement | null>(null);

/** Names the element overlays are mounted into (the app tree sets "portal-root"). */
export const PortalContainerProvider = PortalContainerContext.Provider;

function fallbackContainer(): HTMLElement {
  return document.getElementById(PORTAL_ROOT_ID) ?? document.body;
}

/** Renders children into the overlay container, above the page. */
export function Portal({ children }: { children: ReactNode }) {
  const container = useContext(PortalContainerContext) ?? fallbackContainer();
  return createPortal(children, container);
}
