// Registrations of the apps features: the Apps section's sidebar and main
// screen, the full-screen app, the dialogs apps ask for, and the platform's
// start-up on the first prepared sync. The screens load with the first of
// them that is shown; the start-up and the account-data routing are small and
// load with the messenger.
import { lazy, Suspense } from 'react';
import { useStore } from 'zustand';
import { useTranslation } from '../../../shared/i18n';
import { Spinner } from '../../../shared/ui';
import { setFirstPreparedHook } from '../../../system/client/lifecycle/clientEvents';
import { cryptoConfirmations, modalRequests, permissionRequests, routeRegistryAccountData, startAppPlatform } from '../../../system/veyrasys-core';
import { SidebarHeader } from '../../../widgets/chat-sidebar';
import { registerMainScreen, registerMessengerOverlay, registerSectionSidebar, type MessengerPlaceProps } from '../extensions';
import { installAppsTestHooks } from './appsTestHooks';

const AppScreens = () => import('./appScreens');
const LazySidebarBody = lazy(() => AppScreens().then((m) => ({ default: m.AppsSidebarBody })));
const LazyMainPanel = lazy(() => AppScreens().then((m) => ({ default: m.AppsMainPanel })));
const LazyFullScreenApp = lazy(() => AppScreens().then((m) => ({ default: m.FullScreenApp })));
const LazyDialogs = lazy(() => AppScreens().then((m) => ({ default: m.AppDialogs })));

function Loading() {
  const { t } = useTranslation();
  return <Spinner label={t('common.loading')} />;
}

function AppsSidebar() {
  const { t } = useTranslation();
  return (
    <div className="vy-sidebar" data-testid="apps-sidebar">
      <Suspense fallback={<SidebarHeader title={t('apps.my_apps')} />}>
        <LazySidebarBody header={SidebarHeader} />
      </Suspense>
    </div>
  );
}

function AppsMain() {
  return (
    <Suspense fallback={<Loading />}>
      <LazyMainPanel />
    </Suspense>
  );
}

function FullScreenApp({ screen }: MessengerPlaceProps) {
  const appId = useStore(screen, (s) => s.fullScreenAppId);
  if (!appId) return null;
  return (
    <Suspense fallback={<Loading />}>
      <LazyFullScreenApp appId={appId} onClose={() => screen.getState().setFullScreenAppId(null)} />
    </Suspense>
  );
}

/** The dialogs' code loads with the first request an app makes. */
function AppDialogs() {
  const pending =
    useStore(permissionRequests.store, (s) => s.queue.length) +
    useStore(cryptoConfirmations.store, (s) => s.queue.length) +
    useStore(modalRequests.store, (s) => s.queue.length);
  if (pending === 0) return null;
  return (
    <Suspense fallback={null}>
      <LazyDialogs />
    </Suspense>
  );
}

registerSectionSidebar('apps', AppsSidebar);
registerMainScreen('apps', AppsMain);
registerMainScreen('fullscreen-app', FullScreenApp);
registerMessengerOverlay('app-dialogs', AppDialogs);
setFirstPreparedHook('startAppPlatform', startAppPlatform);
routeRegistryAccountData();
if (__VEYRA_TEST_HOOKS__) installAppsTestHooks();
