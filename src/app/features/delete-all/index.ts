// Deleting every message of a room, and the paced redaction runner that
// auto-delete shares.
export { DeleteAllSection, DeleteAllProgressView, useDeleteAllMessages, type DeleteAllSectionProps, type DeleteAllMessagesModel } from './DeleteAllSection';
export { DeleteAllResumer } from './DeleteAllResumer';
export { startDeleteAll, resumeDeleteAllRuns, useDeleteAllRun, loadWholeHistory, type DeleteAllRunState } from './deleteAllStore';
export {
  runPacedRedactions,
  pagePacing,
  pageRedactionDeps,
  rateLimitOf,
  REDACTION_BASE_DELAY_MS,
  REDACTION_MAX_DELAY_MS,
  REDACTION_MAX_ATTEMPTS,
  type PacedRedactionDeps,
  type PacedRedactionOptions,
  type PacedRedactionResult,
  type PacedRedactionStep,
} from './pacedRedactions';
export { isSystemNotice, selectDeletableEvents, buildDeleteAllNotice, type DeleteAllNoticeContent } from './rules';
