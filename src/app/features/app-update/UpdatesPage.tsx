import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from '../../shared/i18n';
import { getAppPlatformLabel, getWebInterfaceVersion, isShellRuntime, readNativeReleaseStamp, supportsNativeAppUpdate } from '../../shared/platform';
import { Button, Text } from '../../shared/ui';
import { inspectMobileAppUpdate, type NativeUpdateInspect, type UpdateEnv } from './inspect';
import { NO_PROGRESS, nextProgress, progressPercent } from './rules';
import './appUpdate.css';

export type UpdatePhase = 'idle' | 'checking' | 'current' | 'available' | 'error';

const PLATFORM_LABELS: Record<string, string> = { android: 'Android', ios: 'iOS', desktop: 'Desktop', web: 'Web' };

export interface UpdatesPageProps {
  /** For tests: the page's checks run through this instead of the page's own. */
  env?: UpdateEnv;
  supported?: boolean;
}

function messageOf(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : typeof error === 'string' && error ? error : fallback;
}

/** The "Updates" settings page: what runs here, what the feed publishes, and the installer. */
export function UpdatesPage({ env, supported = supportsNativeAppUpdate() }: UpdatesPageProps) {
  const { t } = useTranslation();
  const [phase, setPhase] = useState<UpdatePhase>('idle');
  const [inspect, setInspect] = useState<NativeUpdateInspect | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [progress, setProgress] = useState(NO_PROGRESS);
  const run = useRef(0);

  const check = useCallback(async (): Promise<NativeUpdateInspect | null> => {
    const mine = ++run.current;
    setPhase('checking');
    setError(null);
    try {
      const result = await inspectMobileAppUpdate(true, env);
      if (mine !== run.current) return null; // a newer run took over
      setInspect(result);
      setPhase(result.status === 'unsupported' ? 'idle' : result.status);
      return result;
    } catch (failure) {
      if (mine === run.current) {
        setPhase('error');
        setError(messageOf(failure, t('app_update.check_failed')));
      }
      return null;
    }
  }, [env, t]);

  useEffect(() => {
    if (supported) void check();
  }, [supported, check]);

  const install = async () => {
    if (busy) return;
    setBusy(true);
    setProgress(NO_PROGRESS);
    try {
      const result = await check();
      if (!result) return;
      if (!result.install) {
        setPhase('error');
        setError(t('app_update.no_installer'));
        return;
      }
      await result.install((message) => setProgress((p) => nextProgress(p, message)));
    } catch (failure) {
      setPhase('error');
      setError(messageOf(failure, t('app_update.install_failed')));
    } finally {
      setBusy(false);
    }
  };

  const stamp = readNativeReleaseStamp();
  const dash = '—';
  const facts: [string, string][] = [
    [t('app_update.fact_shell'), PLATFORM_LABELS[inspect?.platform ?? ''] ?? getAppPlatformLabel()],
    [t('app_update.fact_native'), inspect?.localNative ?? stamp?.version ?? dash],
    [t('app_update.fact_web'), inspect?.localWeb ?? getWebInterfaceVersion()],
    [t('app_update.fact_cdn_version'), inspect?.remoteNative ?? dash],
    [t('app_update.fact_cdn_date'), inspect?.pubDate ?? dash],
    [t('app_update.fact_cdn_feed'), inspect?.feedUrl ?? dash],
    [t('app_update.fact_installer'), inspect?.packageUrl ?? dash],
    [t('app_update.fact_origin'), window.location.origin],
    [t('app_update.fact_shell_runtime'), isShellRuntime() ? t('app_update.yes') : t('app_update.no')],
    [t('app_update.fact_user_agent'), navigator.userAgent],
  ];
  if (inspect?.notes) facts.push([t('app_update.fact_notes'), inspect.notes]);

  const statusText: Record<UpdatePhase, string> = {
    idle: t('app_update.status_idle'),
    checking: t('app_update.checking'),
    current: t('app_update.status_current'),
    available: t('app_update.status_available'),
    error: t('app_update.status_error'),
  };
  const percent = progressPercent(progress);

  return (
    <div className="vy-updates" data-testid="updates-page">
      <Text as="p" tone="muted">{t('app_update.description')}</Text>
      <div className="vy-updates__status" role="status" aria-live="polite">
        <p className="vy-updates__status-line" data-phase={phase}>
          {statusText[phase]}
        </p>
        {error && <p className="vy-updates__error">{error}</p>}
      </div>
      <div className="vy-updates__actions">
        <Button variant="secondary" disabled={!supported || phase === 'checking'} onClick={() => void check()}>
          {phase === 'checking' ? t('app_update.checking') : t('app_update.check')}
        </Button>
        <Button disabled={!supported || busy || phase === 'checking'} aria-busy={busy || undefined} onClick={() => void install()}>
          {busy ? t('app_update.opening_installer') : t('app_update.install_latest')}
        </Button>
      </div>
      <Text as="p" size="sm" tone="muted">
        {t('app_update.install_latest_hint')}
      </Text>
      {busy && (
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
      <dl className="vy-updates__facts">
        {facts.map(([label, value]) => (
          <div key={label} className="vy-updates__fact">
            <dt>{label}</dt>
            <dd>{value}</dd>
          </div>
        ))}
      </dl>
    </div>
  );
}
