// The short, user-facing form of a failed request.
import { t } from '../../shared/i18n';

interface ErrorLike {
  name?: unknown;
  message?: unknown;
  errcode?: unknown;
  httpStatus?: unknown;
  status?: unknown;
  statusCode?: unknown;
  retry_after_ms?: unknown;
  data?: { errcode?: unknown; retry_after_ms?: unknown } | null;
}

function isErrorObject(error: unknown): error is ErrorLike {
  if (error instanceof Error) return true;
  if (typeof error !== 'object' || error === null) return false;
  const e = error as ErrorLike;
  return typeof e.message === 'string' || typeof e.errcode === 'string';
}

const firstString = (...values: unknown[]) => values.find((v): v is string => typeof v === 'string');
const firstNumber = (...values: unknown[]) => values.find((v): v is number => typeof v === 'number' && Number.isFinite(v));

const TRAILING_ADDRESS = /\s*\(https?:\/\/[^()]*\)\s*$/;

export function toFriendlyErrorMessage(error: unknown, fallback: string): string {
  if (!isErrorObject(error)) return fallback;
  const errcode = firstString(error.errcode, error.data?.errcode);
  const status = firstNumber(error.httpStatus, error.status, error.statusCode);

  if (errcode === 'M_LIMIT_EXCEEDED' || status === 429) {
    const retryAfterMs = firstNumber(error.retry_after_ms, error.data?.retry_after_ms);
    if (retryAfterMs === undefined) return t('errors.rate_limited');
    return t('errors.rate_limited_retry', { count: Math.ceil(retryAfterMs / 1000) });
  }
  if (errcode === 'M_FORBIDDEN' || status === 403) return t('errors.forbidden');
  if (status === 401 || errcode === 'M_UNAUTHORIZED') return t('errors.unauthorized');

  const message = typeof error.message === 'string' ? error.message : '';
  if (message.includes('fetch failed') || error.name === 'ConnectionError') return t('errors.network');

  const trimmed = message.replace(TRAILING_ADDRESS, '').trim();
  return trimmed || fallback;
}
