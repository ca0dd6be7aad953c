import { useCallback, useEffect, useState } from 'react';
import { useTranslation } from '../../shared/i18n';
import { Button, Switch } from '../../shared/ui';
import { slidingSyncEnabledAtStart, useSlidingSyncEnabled } from '../../system/client/lifecycle/slidingSyncSetting';
import { serverOffersSlidingSync } from '../../system/client/lifecycle/slidingSyncRules';
import { useServerInfo } from '../../system/client/serverInfo';
import { clearAuthenticatedMediaCache } from '../../system/matrix';
import { createLogger } from '../../system/observability/logger';
import { formatBytes, usagePercent } from './rules';
import { SettingsGroup } from './SettingSwitch';

const log = createLogger('Settings');

export interface StorageEstimateLike {
  usage?: number;
  quota?: number;
}

export interface StorageEnv {
  estimate(): Promise<StorageEstimateLike>;
  /** Removes the cached network resources; never credentials, keys, settings or app data. */
  clearCache(): Promise<void>;
}

export const CACHE_CLEARED_MS = 3000;

export function pageStorageEnv(): StorageEnv {
  return {
    estimate: () => (navigator.storage?.estimate ? navigator.storage.estimate() : Promise.resolve({})),
    async clearCache() {
      clearAuthenticatedMediaCache();
      if (typeof caches === 'undefined') return;
      const names = await caches.keys();
      await Promise.all(names.map((name) => caches.delete(name)));
    },
  };
}

const PAGE_STORAGE = pageStorageEnv();

/** The sync switch, offered only where the homeserver serves sliding sync; it applies at the next start. */
export function SyncGroup({ reload = () => window.location.reload() }: { reload?: () => void }) {
  const { t } = useTranslation();
  const offered = useServerInfo((state) => serverOffersSlidingSync(state.versions));
  const [enabled, setEnabled] = useSlidingSyncEnabled();
  if (!offered) return null;
  const pending = enabled !== slidingSyncEnabledAtStart();
  return (
    <SettingsGroup title={t('settings.sync_title')} id="vy-settings-sync">
      <Switch checked={enabled} label={t('settings.sliding_sync')} description={t('settings.sliding_sync_hint')} onChange={setEnabled} />
      <div role="status" aria-live="polite" className="vy-setting-action">
        {pending && (
          <>
            <p className="vy-settings-note">{t('settings.sliding_sync_restart')}</p>
            <Button variant="secondary" onClick={reload}>
              {t('settings.sliding_sync_reload')}
            </Button>
          </>
        )}
      </div>
    </SettingsGroup>
  );
}

export function DataStoragePage({ env = PAGE_STORAGE }: { env?: StorageEnv }) {
  const { t } = useTranslation();
  const [estimate, setEstimate] = useState<{ usage: number; quota: number } | null>(null);
  const [cleared, setCleared] = useState(false);
  const [clearing, setClearing] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const read = useCallback(() => {
    env
      .estimate()
      .then((e) => setEstimate({ usage: e.usage ?? 0, quota: e.quota ?? 0 }))
      .catch((failure: unknown) => log.warn('Storage estimate failed:', failure));
  }, [env]);

  useEffect(read, [read]);
  useEffect(() => {
    if (!cleared) return;
    const timer = setTimeout(() => setCleared(false), CACHE_CLEARED_MS);
    return () => clearTimeout(timer);
  }, [cleared]);

  const clear = async () => {
    setClearing(true);
    setError(null);
    try {
      await env.clearCache();
      setCleared(true);
      read();
    } catch (failure) {
      log.warn('Failed to clear cache:', failure);
      setError(t('settings.clear_cache_failed'));
    } finally {
      setClearing(false);
    }
  };

  const percent = estimate ? usagePercent(estimate.usage, estimate.quota) : 0;
  return (
    <>
      <SettingsGroup title={t('settings.storage_usage')} id="vy-settings-storage">
        <div className="vy-storage">
          <div className="vy-storage__line">
            <span>{t('settings.used')}</span>
            <span data-testid="storage-usage">
              {estimate ? `${formatBytes(estimate.usage)} / ${formatBytes(estimate.quota)}` : t('settings.loading')}
            </span>
          </div>
          <div
            className="vy-storage__bar"
            role="progressbar"
            aria-label={t('settings.storage_usage')}
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={estimate ? percent : undefined}
          >
            <span className="vy-storage__fill" style={{ width: `${percent}%` }} />
          </div>
        </div>
      </SettingsGroup>
      <SettingsGroup title={t('settings.clear_cache')} id="vy-settings-cache">
        <div className="vy-setting-action">
          <p className="vy-settings-note">{t('settings.clear_cache_hint')}</p>
          <Button variant="secondary" loading={clearing} onClick={() => void clear()}>
            {t('settings.clear')}
          </Button>
        </div>
        <div role="status" aria-live="polite" className="vy-setting-action__status">
          {cleared && t('settings.cache_cleared')}
        </div>
        {error && (
          <p className="vy-settings-error" role="alert">
            {error}
          </p>
        )}
      </SettingsGroup>
      <SyncGroup />
    </>
  );
}
