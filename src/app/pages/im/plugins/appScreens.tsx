// The app platform's screens, loaded when the first of them is shown.
import type { ComponentType, ReactNode } from 'react';
import { useEffect } from 'react';
import { useStore } from 'zustand';
import type { MatrixClient, Room } from 'matrix-js-sdk';
import { CryptoConfirmDialog, FullScreenAppContainer, ModalRequestDialog } from '../../../features/app-runtime';
import { PermissionDialog } from '../../../features/app-permissions';
import { AnonBrowserView } from '../../../features/anon-browser';
import { CompactAppPanel, ProviderPanelBody } from '../../../features/provider-slots/panels';
import { appsSection } from '../../../features/veyrasys-apps';
import { installedAppsRegistry } from '../../../system/veyrasys-core';
import { AppsMainPanel, AppsSidebar, useAppsSidebarHeading } from '../../../widgets/app-store';

export function AppsSidebarBody({ header: Header, onOpenBrowser }: { header: ComponentType<{ title: ReactNode; subtitle?: ReactNode }>; onOpenBrowser(): void }) {
  const heading = useAppsSidebarHeading();
  return (
    <>
      <Header title={heading.title} subtitle={heading.subtitle} />
      <AppsSidebar onOpenBrowser={onOpenBrowser} />
    </>
  );
}

export { AppsMainPanel };

export function FullScreenApp({ appId, onClose, onShowInApps }: { appId: string; onClose(): void; onShowInApps(): void }) {
  const record = useStore(installedAppsRegistry, (s) => (Object.prototype.hasOwnProperty.call(s.apps, appId) ? s.apps[appId] : null));
  // An app removed (here or on another device) closes.
  useEffect(() => {
    if (!record) onClose();
  }, [record, onClose]);
  if (!record) return null;
  const openSettings = () => {
    onShowInApps();
    appsSection.getState().setActiveTab('myapps');
    appsSection.getState().selectApp(appId);
  };
  return <FullScreenAppContainer appId={appId} title={record.name || appId} onClose={onClose} onOpenSettings={openSettings} showHeader />;
}

export function AppDialogs() {
  return (
    <>
      <PermissionDialog />
      <CryptoConfirmDialog />
      <ModalRequestDialog />
    </>
  );
}

export function AnonBrowser({ client, onClose }: { client: MatrixClient; onClose(): void }) {
  return <AnonBrowserView getToken={() => client.getAccessToken()} onClose={onClose} />;
}

export function CompactPanel({ room, appId, panelId, onClose }: { client: MatrixClient; room: Room; appId: string; panelId: string; onClose(): void }) {
  return <CompactAppPanel room={room} appId={appId} panelId={panelId} onClose={onClose} />;
}

export function ProviderPanel({ client, appId, panelId, roomId, onClose }: { client: MatrixClient; appId: string; panelId: string; roomId: string | null; onClose(): void }) {
  return <ProviderPanelBody client={client} appId={appId} panelId={panelId} roomId={roomId} onClose={onClose} />;
}
