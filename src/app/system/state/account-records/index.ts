export {
  AccountRecordSync,
  isNotFoundError,
  readRetryDelayMs,
  recordComparisonKey,
  type RecordSource,
  type RecordSyncTimers,
} from './recordSync';
