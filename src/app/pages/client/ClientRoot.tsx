import { useEffect, useMemo, useSyncExternalStore, type ReactNode } from 'react';
import { useHref, useNavigate } from 'react-router';
import { useStore } from 'zustand';
import { LOGIN_PATH } from '../../shared/routes/paths';
import { SplashScreen } from '../../shared/ui';
import { MatrixClientContext } from '../../system/client/lifecycle/clientContext';
import { setLoginPageHref } from '../../system/client/lifecycle/loginPage';
import { isTeardownStarted, subscribeTeardown } from '../../system/client/lifecycle/logout';
import { cryptoEngineLoadFailed } from '../../system/crypto/cryptoEngine';
import type { ClientRootController } from './clientRootController';
import { clientRootView, slowStartReason } from './clientRootController';
import { LoadingSplash } from './LoadingSplash';
import { pageClientRoot } from './pageClientRoot';
import { StartupFailure } from './StartupFailure';
import { startupPicture } from '../../system/state/rooms/listPreviewReader';
import { navigationStore } from '../../system/state/navigation/navigationStore';
import { getFallbackSession } from '../../system/session/session';

/**
 * Turns the stored session into a running client and shows the splash (or a
 * failure dialog) until its first sync; then provides the client to the
 * messenger inside.
 */
export function ClientRoot({ children, controller = pageClientRoot() }: { children: ReactNode; controller?: ClientRootController }) {
  const state = useStore(controller.store);
  const view = clientRootView(state);
  const navigate = useNavigate();
  const loginHref = useHref(LOGIN_PATH);
  const leaving = useSyncExternalStore(subscribeTeardown, isTeardownStarted);
  // The session the route's loader already read draws the picture in the first frame, before the controller has begun.
  const knownSession = state.session === undefined ? getFallbackSession() : state.session;
  const preview = useMemo(() => startupPicture(knownSession?.userId, navigationStore.getState().activeSection), [knownSession]);

  useEffect(() => setLoginPageHref(loginHref), [loginHref]);
  useEffect(() => controller.begin(), [controller]);
  useEffect(() => {
    if (view.kind === 'no-session') void navigate(LOGIN_PATH, { replace: true });
  }, [view.kind, navigate]);

  // Logging out: the messenger goes away at once, so nothing of it runs or writes while the data is wiped.
  if (leaving) return <SplashScreen />;

  switch (view.kind) {
    case 'ready':
      return <MatrixClientContext.Provider value={view.client}>{children}</MatrixClientContext.Provider>;
    case 'failed':
      return (
        <StartupFailure
          stage={view.stage}
          error={view.error}
          client={view.client}
          onRetry={() => {
            // A crypto engine that failed to load can only load again in a new page.
            if (view.stage === 'create' && cryptoEngineLoadFailed()) window.location.reload();
            else controller.retry();
          }}
          onContinue={() => controller.continueWithoutVersions()}
        />
      );
    case 'no-session':
      return <LoadingSplash client={null} />;
    default:
      return <LoadingSplash client={view.client} slowReason={slowStartReason(state)} preview={preview} />;
  }
}
