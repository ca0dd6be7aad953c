import { useState } from 'react';
import { Lock, SearchX, TriangleAlert } from 'lucide-react';
import { useStore } from 'zustand';
import { useTranslation } from '../../shared/i18n';
import { Button, Icon } from '../../shared/ui';
import { installedAppsRegistry } from '../../system/veyrasys-core';
import { classifyAppError, describeLoadError } from './rules';

export interface AppErrorViewProps {
  appId: string;
  error: string;
  onRetry(): void;
  /** After "Remove App" has uninstalled the app. */
  onRemoved?(): void;
}

const ICONS = { 'not-found': SearchX, security: Lock, load: TriangleAlert };
const HEADINGS = { 'not-found': 'veyrasys.runtime_app_unavailable', security: 'veyrasys.runtime_security_error', load: 'veyrasys.runtime_failed_to_load' };

/** Why an app could not be loaded, with "Retry" and "Remove App". */
export function AppErrorView({ appId, error, onRetry, onRemoved }: AppErrorViewProps) {
  const { t } = useTranslation();
  const record = useStore(installedAppsRegistry, (s) => (Object.prototype.hasOwnProperty.call(s.apps, appId) ? s.apps[appId] : undefined));
  const [removing, setRemoving] = useState(false);
  const kind = classifyAppError(error);
  const described = describeLoadError(error);
  const body = kind === 'not-found' ? t('veyrasys.runtime_not_found_body') : described ? t(described.key, described.values) : error;

  const remove = async () => {
    setRemoving(true);
    try {
      await installedAppsRegistry.getState().uninstallApp(appId);
      onRemoved?.();
    } finally {
      setRemoving(false);
    }
  };

  return (
    <div className="vy-app-error" role="alert" data-testid="app-error-view" data-error-kind={kind}>
      <span className={`vy-app-error__icon vy-app-error__icon--${kind}`}>
        <Icon icon={ICONS[kind]} size={32} />
      </span>
      <p className="vy-app-error__app">
        {record?.name ?? appId} <span className="vy-app-error__version">{t('veyrasys.runtime_version', { version: record?.version || t('veyrasys.runtime_unknown_version') })}</span>
      </p>
      <h2 className="vy-app-error__title">{t(HEADINGS[kind])}</h2>
      <p className="vy-app-error__body">{body}</p>
      {kind === 'not-found' && <p className="vy-app-error__hint">{t('veyrasys.runtime_remove_hint')}</p>}
      <div className="vy-app-error__actions">
        {kind !== 'not-found' && <Button onClick={onRetry}>{t('veyrasys.runtime_retry')}</Button>}
        <Button variant="danger" loading={removing} onClick={() => void remove()}>
          {t('veyrasys.runtime_remove_app')}
        </Button>
      </div>
    </div>
  );
}
