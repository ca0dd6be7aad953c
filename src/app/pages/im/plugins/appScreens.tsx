// The app platform's screens, loaded when the first of them is shown.
import type { ComponentType, ReactNode } from 'react';
import { useStore } from 'zustand';
import { CryptoConfirmDialog, FullScreenAppContainer, ModalRequestDialog } from '../../../features/app-runtime';
import { PermissionDialog } from '../../../features/app-permissions';
import { installedAppsRegistry } from '../../../system/veyrasys-core';
import { AppsMainPanel, AppsSidebar, useAppsSidebarHeading } from '../../../widgets/app-store';

export function AppsSidebarBody({ header: Header }: { header: ComponentType<{ title: ReactNode; subtitle?: ReactNode }> }) {
  const heading = useAppsSidebarHeading();
  return (
    <>
      <Header title={heading.title} subtitle={heading.subtitle} />
      <AppsSidebar />
    </>
  );
}

export { AppsMainPanel };

export function FullScreenApp({ appId, onClose }: { appId: string; onClose(): void }) {
  const name = useStore(installedAppsRegistry, (s) => (Object.prototype.hasOwnProperty.call(s.apps, appId) ? s.apps[appId].name : appId));
  return <FullScreenAppContainer appId={appId} title={name} onClose={onClose} showHeader />;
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
