import { useEffect } from 'react';
import { useStore } from 'zustand';
import { Download } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { getAppPlatform } from '../../shared/platform';
import { Button, Icon } from '../../shared/ui';
import { progressPercent, UPDATE_CHECK_INTERVAL_MS } from './rules';
import { updateGate as pageGate, type UpdateGate as Gate } from './updateGate';
import './appUpdate.css';

if (__VEYRA_TEST_HOOKS__) {
  // Read before the router rewrites the address.
  const search = typeof window === 'undefined' ? '' : window.location.search;
  void import('./testHooks').then((m) => m.installAppUpdateTestHooks(pageGate, search));
}

/** The banner across the top of every screen while a newer native build is published. */
export function UpdateBanner({ gate = pageGate }: { gate?: Gate }) {
  const { t } = useTranslation();
  const { pending, busy, progress, error } = useStore(gate.store);
  if (!pending) return null;
  const percent = progressPercent(progress);
  const desktop = getAppPlatform() === 'desktop';
  return (
    <section className="vy-update-banner" aria-labelledby="vy-update-banner-title" data-testid="update-banner">
      <div className="vy-update-banner__text">
        <Icon icon={Download} size={20} className="vy-update-banner__icon" />
        <div>
          <h2 id="vy-update-banner-title" className="vy-update-banner__title">
            {t('app_update.banner_title')}
          </h2>
          <p className="vy-update-banner__body">{t('app_update.banner_body', { version: pending.remote })}</p>
        </div>
      </div>
      <Button fullWidth disabled={busy} aria-busy={busy || undefined} onClick={() => void gate.install()}>
        {busy ? (desktop ? t('app_update.installing') : t('app_update.opening_installer')) : t('app_update.install_update')}
      </Button>
      {busy && desktop && (
        <div
          className="vy-update-progress"
          role="progressbar"
          aria-label={t('app_update.download_progress')}
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={percent ?? undefined}
        >
          <span className="vy-update-progress__bar" style={{ width: `${percent ?? 0}%` }} />
        </div>
      )}
      {error !== null && !busy && (
        <p className="vy-update-banner__error" role="alert">
          {error || t('app_update.install_failed')}
        </p>
      )}
    </section>
  );
}

/** Checks at start and every 30 minutes; always mounted, independent of the routes. */
export function UpdateGate({ gate = pageGate }: { gate?: Gate }) {
  useEffect(() => {
    void gate.check();
    const timer = setInterval(() => void gate.check(), UPDATE_CHECK_INTERVAL_MS);
    return () => clearInterval(timer);
  }, [gate]);
  return <UpdateBanner gate={gate} />;
}
