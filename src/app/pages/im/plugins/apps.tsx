// Registrations of the apps features: the Apps section's sidebar and main
// screen, the full-screen app, the anonymous browser, the dialogs apps ask
// for, what provider apps add (rail items, chat-header panels, compact and
// inline panels, their background loader), and the platform's start-up on
// the first prepared sync. The screens load with the first of them that is
// shown; what the messenger needs at once is small and loads with it.
import { lazy, Suspense, useCallback } from 'react';
import { useStore } from 'zustand';
import { useTranslation } from '../../../shared/i18n';
import { Spinner } from '../../../shared/ui';
import { setFirstPreparedHook } from '../../../system/client/lifecycle/clientEvents';
import { navigationStore } from '../../../system/state/navigation';
import {
  cryptoConfirmations,
  installedAppsRegistry,
  modalRequests,
  permissionRequests,
  routeRegistryAccountData,
  startAppPlatform,
  watchRegistryForProviders,
} from '../../../system/veyrasys-core';
import { providerStore } from '../../../system/veyrasys-core/providers';
import { HeaderPanelButtons, ProviderAppsAutoLoader, RailAppItems } from '../../../features/provider-slots';
import { registerChatAreaSlots } from '../../../widgets/chat-area/slots';
import { SidebarHeader } from '../../../widgets/chat-sidebar';
import { registerPanelBody } from '../../../widgets/inline-panel/panelBodies';
import { registerMainScreen, registerMessengerOverlay, registerRailItems, registerSectionSidebar, type MessengerPlaceProps } from '../extensions';
import { installAppsTestHooks } from './appsTestHooks';

const AppScreens = () => import('./appScreens');
const LazySidebarBody = lazy(() => AppScreens().then((m) => ({ default: m.AppsSidebarBody })));
const LazyMainPanel = lazy(() => AppScreens().then((m) => ({ default: m.AppsMainPanel })));
const LazyFullScreenApp = lazy(() => AppScreens().then((m) => ({ default: m.FullScreenApp })));
const LazyDialogs = lazy(() => AppScreens().then((m) => ({ default: m.AppDialogs })));
const LazyAnonBrowser = lazy(() => AppScreens().then((m) => ({ default: m.AnonBrowser })));
const LazyCompactPanel = lazy(() => AppScreens().then((m) => ({ default: m.CompactPanel })));
const LazyProviderPanel = lazy(() => AppScreens().then((m) => ({ default: m.ProviderPanel })));

function Loading() {
  const { t } = useTranslation();
  return <Spinner label={t('common.loading')} />;
}

function AppsSidebar({ screen }: MessengerPlaceProps) {
  const { t } = useTranslation();
  const openBrowser = useCallback(() => screen.getState().setAnonBrowserOpen(true), [screen]);
  return (
    <div className="vy-sidebar" data-testid="apps-sidebar">
      <Suspense fallback={<SidebarHeader title={t('apps.my_apps')} />}>
        <LazySidebarBody header={SidebarHeader} onOpenBrowser={openBrowser} />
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
  const close = useCallback(() => screen.getState().setFullScreenAppId(null), [screen]);
  // The container's settings action shows the app in the Apps section, as changing section would.
  const showInApps = useCallback(() => {
    navigationStore.getState().closeInlinePanel();
    screen.getState().setPublicPreview(null);
    navigationStore.getState().setActiveSection('apps');
    screen.getState().resetForSection();
  }, [screen]);
  if (!appId) return null;
  return (
    <Suspense fallback={<Loading />}>
      <LazyFullScreenApp appId={appId} onClose={close} onShowInApps={showInApps} />
    </Suspense>
  );
}

function AnonBrowser({ client, screen }: MessengerPlaceProps) {
  const open = useStore(screen, (s) => s.anonBrowserOpen);
  const close = useCallback(() => screen.getState().setAnonBrowserOpen(false), [screen]);
  if (!open) return null;
  return (
    <Suspense fallback={<Loading />}>
      <LazyAnonBrowser client={client} onClose={close} />
    </Suspense>
  );
}

/** The provider apps' rail items: a click shows the app full-screen and closes the browser. */
function RailItems({ screen }: MessengerPlaceProps) {
  const active = useStore(screen, (s) => s.fullScreenAppId);
  const open = useCallback(
    (appId: string) => {
      screen.getState().setAnonBrowserOpen(false);
      screen.getState().setFullScreenAppId(appId);
    },
    [screen],
  );
  return <RailAppItems activeAppId={active} onOpen={open} />;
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
registerMainScreen('anon-browser', AnonBrowser);
registerRailItems(RailItems);
registerMessengerOverlay('app-dialogs', AppDialogs);
registerMessengerOverlay('provider-apps', () => <ProviderAppsAutoLoader />);
registerChatAreaSlots({
  HeaderPanels: ({ room, position, openCompact, onOpenCompact }) => <HeaderPanelButtons room={room} position={position} openCompact={openCompact} onOpenCompact={onOpenCompact} />,
  CompactPanel: (props) => (
    <Suspense fallback={<Spinner size="sm" />}>
      <LazyCompactPanel {...props} />
    </Suspense>
  ),
});
registerPanelBody('veyrasys-provider', (props, ctx) => {
  const appId = typeof props.appId === 'string' ? props.appId : '';
  const panelId = typeof props.panelId === 'string' ? props.panelId : '';
  const roomId = typeof props.roomId === 'string' ? props.roomId : null;
  return (
    <Suspense fallback={<Spinner size="sm" />}>
      <LazyProviderPanel client={ctx.client} appId={appId} panelId={panelId} roomId={roomId} onClose={ctx.close} />
    </Suspense>
  );
});
setFirstPreparedHook('startAppPlatform', startAppPlatform);
routeRegistryAccountData();
watchRegistryForProviders(installedAppsRegistry, providerStore);
if (__VEYRA_TEST_HOOKS__) installAppsTestHooks();
