import { useContext, useEffect, useId, useMemo, useState } from 'react';
import { useNavigate } from 'react-router';
import { useStore } from 'zustand';
import { BadgeCheck } from 'lucide-react';
import type { MatrixClient } from 'matrix-js-sdk';
import { useTranslation } from '../../shared/i18n';
import { Icon, Spinner } from '../../shared/ui';
import { MatrixClientContext } from '../../system/client/lifecycle/clientContext';
import {
  createVeyraSysApi,
  cryptoConfirmations,
  installedAppsRegistry,
  modalRequests,
  permissionRequests,
  permissionStore,
  type AppUserProfile,
  type ProviderRegistry,
} from '../../system/veyrasys-core';
import { providerStore } from '../../system/veyrasys-core/providers';
import { AppErrorView } from './AppErrorView';
import { fullModeComponent, type AppDisplayMode } from './rules';
import { APP_UI_KIT } from './uiKit';
import { useAppInstance } from './useAppInstance';
import { VeyraSysErrorBoundary } from './VeyraSysErrorBoundary';
import './runtime.css';

export interface InlineMode {
  panelId: string;
  roomId: string;
  roomName?: string | null;
  onClose(): void;
}

export interface VeyraSysAppProps {
  appId: string;
  onVerificationComplete?(verified: boolean): void;
  hideVerifiedBadge?: boolean;
  inlineMode?: InlineMode;
  displayMode?: AppDisplayMode;
  /** After "Remove App" in the error view. */
  onRemoved?(): void;
}

const providerRegistry: ProviderRegistry = {
  registerChatHeaderInlinePanel: (appId, panel) => providerStore.getState().registerChatHeaderInlinePanel(appId, panel),
  unregisterChatHeaderInlinePanel: (appId, panelId) => providerStore.getState().unregisterChatHeaderInlinePanel(appId, panelId),
  registerNavigationMenuItem: (item) => providerStore.getState().registerNavigationMenuItem(item),
  unregisterNavigationMenuItem: (itemId) => providerStore.getState().unregisterNavigationMenuItem(itemId),
  navigationItemOwner: (itemId) => providerStore.getState().navigationMenuItems.find((item) => item.id === itemId)?.appId,
};

const installedIds = () => Object.keys(installedAppsRegistry.getState().apps);

function useUserProfile(client: MatrixClient | null): AppUserProfile {
  const userId = client?.getUserId() ?? '';
  const [profile, setProfile] = useState<AppUserProfile>({ userId });
  useEffect(() => {
    setProfile({ userId });
    if (!client || !userId) return;
    let alive = true;
    client
      .getProfileInfo(userId)
      .then((info) => {
        if (!alive) return;
        const next: AppUserProfile = { userId };
        if (info.displayname) next.displayName = info.displayname;
        if (info.avatar_url) next.avatarUrl = info.avatar_url;
        setProfile(next);
      })
      .catch(() => undefined);
    return () => {
      alive = false;
    };
  }, [client, userId]);
  return profile;
}

/** A running Veyra Sys app: loads, verifies and shows it; never throws to its parent. */
export function VeyraSysApp({ appId, onVerificationComplete, hideVerifiedBadge, inlineMode, displayMode = 'default', onRemoved }: VeyraSysAppProps) {
  const { t } = useTranslation();
  const client = useContext(MatrixClientContext);
  const navigate = useNavigate();
  const { state, retry } = useAppInstance(appId, client, onVerificationComplete);
  const profile = useUserProfile(client);
  const appName = useStore(installedAppsRegistry, (s) => (Object.prototype.hasOwnProperty.call(s.apps, appId) ? s.apps[appId].name : appId));
  const instance = useId();
  const owner = `${instance}:${appId}`;

  // Requests of an instance that went away (or moved to another app) are refused.
  useEffect(
    () => () => {
      permissionRequests.dropOwner(owner);
      cryptoConfirmations.dropOwner(owner);
      modalRequests.dropOwner(owner);
    },
    [owner],
  );

  const api = useMemo(
    () =>
      createVeyraSysApi({
        appId,
        appName,
        userProfile: profile,
        client,
        manifest: state.manifest,
        translations: state.translations,
        language: state.appLanguage,
        permissions: permissionStore,
        requestPermission: (permission) => permissionRequests.request(owner, appId, appName, { permission }),
        requestConfirmation: (operation, details) => cryptoConfirmations.request(owner, appId, appName, { operation, ...details }),
        requestModal: (options) => modalRequests.request(owner, appId, appName, options),
        navigate: (path) => navigate(path),
        ui: APP_UI_KIT,
        providers: providerRegistry,
        installedIds,
      }),
    [appId, appName, profile, client, state.manifest, state.translations, state.appLanguage, owner, navigate],
  );

  const ready = state.loadedAppId === appId && state.components !== null;

  if (inlineMode) {
    if (state.error) return <AppErrorView appId={appId} error={state.error} onRetry={retry} onRemoved={onRemoved} />;
    if (state.loading || !ready) return <Spinner size="sm" label={t('veyrasys.runtime_loading')} />;
    const Inline = state.components!.inline;
    if (!Inline) return <p className="vy-app-runtime__note">{t('veyrasys.runtime_inline_not_available')}</p>;
    return (
      <VeyraSysErrorBoundary appId={appId} onRetry={retry}>
        <Inline roomId={inlineMode.roomId} roomName={inlineMode.roomName} onClose={inlineMode.onClose} veyrasys={api} />
      </VeyraSysErrorBoundary>
    );
  }

  if (state.error) return <AppErrorView appId={appId} error={state.error} onRetry={retry} onRemoved={onRemoved} />;
  if (state.loading || !ready) {
    return (
      <div className="vy-app-runtime__loading" role="status" data-testid="app-loading">
        <Spinner size="lg" />
        <span>{t('veyrasys.runtime_verifying_and_loading')}</span>
      </div>
    );
  }
  const Shown = fullModeComponent(state.components!, displayMode);
  if (!Shown) return <p className="vy-app-runtime__note">{t('veyrasys.runtime_app_not_available')}</p>;
  return (
    <div className="vy-app-runtime" data-app-id={appId} data-verified={state.verified || undefined}>
      <VeyraSysErrorBoundary appId={appId} onRetry={retry}>
        <Shown veyrasys={api} />
      </VeyraSysErrorBoundary>
      {state.verified && !hideVerifiedBadge && (
        <span className="vy-app-runtime__badge">
          <Icon icon={BadgeCheck} size={14} />
          {t('veyrasys.runtime_verified')}
        </span>
      )}
    </div>
  );
}
