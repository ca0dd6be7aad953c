export { hashId } from './hashId';
export {
  scrub,
  scrubUrl,
  scrubBreadcrumb,
  scrubReport,
  looksLikeMatrixId,
  REDACTED,
} from './scrub';
export {
  initSentry,
  captureException,
  setCorrelationUser,
  isReportingEnabled,
  buildReportingConfig,
  type ReportingConfig,
} from './reporting';
export {
  logger,
  createLogger,
  createQuietLogger,
  setLogLevel,
  getLogLevel,
  type Logger,
  type LogLevel,
} from './logger';
export { toFriendlyErrorMessage } from './friendlyError';
