import { useEffect, useRef, useState } from 'react';
import { ArrowLeft, BadgeCheck } from 'lucide-react';
import { useStore } from 'zustand';
import { useTranslation } from '../../shared/i18n';
import { Icon, IconButton } from '../../shared/ui';
import { createLogger } from '../../system/observability/logger';
import { fetchAppDetails, fetchManifest, installedAppsRegistry, reportLaunch } from '../../system/veyrasys-core';
import { useProviderStore } from '../../system/veyrasys-core/providers';
import { VeyraSysApp } from './VeyraSysApp';

const log = createLogger('VeyraSys Runtime');

export const BACK_REQUEST_EVENT = 'veyrasys:back-request';

/** Raises the cancelable back request; true when no app listener cancelled it. */
export function requestBack(appId: string): boolean {
  const event = new CustomEvent(BACK_REQUEST_EVENT, { cancelable: true, detail: { appId } });
  return window.dispatchEvent(event);
}

export interface VeyraSysAppRunnerProps {
  appId: string;
  onClose(): void;
}

/** The app window of the Apps section: header with back, name, badges and version over the running app. */
export function VeyraSysAppRunner({ appId, onClose }: VeyraSysAppRunnerProps) {
  const { t } = useTranslation();
  const record = useStore(installedAppsRegistry, (s) => (Object.prototype.hasOwnProperty.call(s.apps, appId) ? s.apps[appId] : undefined));
  const [verified, setVerified] = useState(false);
  const [kind, setKind] = useState<string | undefined>(record?.type);
  const hasPanel = useProviderStore((s) => (s.chatHeaderInlinePanels.get(appId)?.length ?? 0) > 0);
  const launched = useRef<string | null>(null);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;

  useEffect(() => {
    if (!record) closeRef.current();
  }, [record]);

  useEffect(() => {
    setVerified(false);
    if (launched.current === appId || !installedAppsRegistry.getState().isInstalled(appId)) return;
    launched.current = appId;
    void installedAppsRegistry.getState().updateLastUsed(appId);
    void reportLaunch(appId);
  }, [appId]);

  // Records of older releases lack the kind: ask the store, then the manifest, and keep the answer.
  useEffect(() => {
    if (record?.type) {
      setKind(record.type);
      return;
    }
    let alive = true;
    (async () => {
      const details = await fetchAppDetails(appId);
      const type = details?.type ?? (await fetchManifest(appId))?.type;
      if (!alive || !type) return;
      setKind(type);
      await installedAppsRegistry.getState().updateApp(appId, { type, ...(details?.description ? { description: details.description } : {}) });
    })().catch((error: unknown) => log.warn(`Could not learn the kind of ${appId}:`, error));
    return () => {
      alive = false;
    };
  }, [appId, record?.type]);

  if (!record) return null;
  const isProvider = kind === 'provider';
  return (
    <section className="vy-app-window" aria-label={t('veyrasys.runtime_app_window', { name: record.name || appId })}>
      <header className="vy-app-window__header">
        <IconButton icon={ArrowLeft} label={t('veyrasys.runtime_back')} onClick={() => requestBack(appId) && onClose()} />
        <div className="vy-app-window__title">
          <div className="vy-app-window__name">
            <h2>{record.name || appId}</h2>
            {isProvider && <span className="vy-app-window__tag">{t('veyrasys.runtime_provider')}</span>}
            {verified && (
              <span className="vy-app-window__verified" data-testid="app-verified">
                <Icon icon={BadgeCheck} size={14} />
                {t('veyrasys.runtime_verified')}
              </span>
            )}
          </div>
          <span className="vy-app-window__version">{t('veyrasys.runtime_version', { version: record.version || '1.0.0' })}</span>
        </div>
      </header>
      {isProvider && (
        <div className="vy-app-window__status" role="status">
          <span>{verified ? t('veyrasys.runtime_verified') : t('veyrasys.runtime_verifying')}</span>
          <span>{hasPanel ? t('veyrasys.runtime_extension_active') : t('veyrasys.runtime_loading')}</span>
        </div>
      )}
      <div className="vy-app-window__body">
        <VeyraSysApp appId={appId} hideVerifiedBadge onVerificationComplete={setVerified} onRemoved={onClose} />
      </div>
    </section>
  );
}
