import { useEffect } from 'react';
import { CLIENT_PATH } from '../../shared/routes/paths';
import { navigationStore, parseWebAppDeepLink, type WebAppDeepLink } from '../../system/state/navigation';

/**
 * A "/webapp/<id>?name=…&url=…" address (as apps link to each other) opens the
 * Apps section, and the web app itself when its address is https; the entry
 * is then rewritten to plain "/im". Checked on mount and on every history step.
 */
export function useWebAppDeepLink(openWebApp: (link: WebAppDeepLink & { url: string }, openedAt: number) => void): void {
  useEffect(() => {
    const check = () => {
      const link = parseWebAppDeepLink(window.location.pathname, window.location.search);
      if (!link) return;
      if (link.url) openWebApp({ ...link, url: link.url }, Date.now());
      navigationStore.getState().setActiveSection('apps');
      window.history.replaceState(null, '', CLIENT_PATH);
    };
    check();
    window.addEventListener('popstate', check);
    return () => window.removeEventListener('popstate', check);
  }, [openWebApp]);
}
