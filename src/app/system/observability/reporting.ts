// Error reporting to Sentry, off unless a reporting address was set at build
// time. The reporting client is loaded only when reporting is on, so builds
// without it never download it.
import { ENDPOINTS } from '../../shared/config/endpoints';
import { IS_PRODUCTION } from '../../shared/config/build';
import { hashId } from './hashId';
import { scrubBreadcrumb, scrubReport } from './scrub';

export interface ReportingConfig {
  dsn: string;
  environment: string;
  release: string | undefined;
  tracesSampleRate: number;
  production: boolean;
}

export const DEFAULT_TRACES_SAMPLE_RATE = 0.1;

export function parseTracesSampleRate(raw: string | undefined): number {
  const n = raw === undefined || raw.trim() === '' ? NaN : Number(raw);
  if (!Number.isFinite(n)) return DEFAULT_TRACES_SAMPLE_RATE;
  return Math.min(1, Math.max(0, n));
}

export function buildReportingConfig(): ReportingConfig {
  return {
    dsn: ENDPOINTS.SENTRY_DSN,
    environment: __VEYRA_REPORTING__.environment || 'production',
    release: __VEYRA_REPORTING__.release || undefined,
    tracesSampleRate: parseTracesSampleRate(__VEYRA_REPORTING__.tracesSampleRate),
    production: IS_PRODUCTION,
  };
}

export function isReportingEnabled(config: ReportingConfig = buildReportingConfig()): boolean {
  return Boolean(config.dsn) && config.production && config.environment !== 'development' && config.environment !== 'test';
}

type SentryModule = typeof import('@sentry/browser');

let sentry: Promise<SentryModule | null> | null = null;

/** Starts the reporting client once; does nothing when reporting is off. */
export function initSentry(config: ReportingConfig = buildReportingConfig()): void {
  if (sentry || !isReportingEnabled(config)) return;
  sentry = import('@sentry/browser')
    .then((Sentry) => {
      Sentry.init({
        dsn: config.dsn,
        environment: config.environment,
        release: config.release,
        tracesSampleRate: config.tracesSampleRate,
        replaysSessionSampleRate: 0,
        replaysOnErrorSampleRate: 0,
        sendDefaultPii: false,
        integrations: [Sentry.browserTracingIntegration()],
        beforeSend: (event) => scrubReport(event),
        beforeBreadcrumb: (breadcrumb) => scrubBreadcrumb(breadcrumb),
      });
      return Sentry;
    })
    .catch(() => null); // a reporting client that fails to load is never surfaced
}

function withSentry(use: (Sentry: SentryModule) => void): void {
  if (!sentry) return;
  void sentry.then((Sentry) => {
    if (!Sentry) return;
    try {
      use(Sentry);
    } catch {
      /* reporting failures are never surfaced */
    }
  });
}

/** Reports an explicitly handled failure. */
export function captureException(error: unknown): void {
  withSentry((Sentry) => Sentry.captureException(error));
}

/** Ties later reports to a user by the user's hashed ID only. */
export function setCorrelationUser(userId: string | null | undefined): void {
  withSentry((Sentry) => Sentry.setUser(userId ? { id: hashId(userId) } : null));
}
