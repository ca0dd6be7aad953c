export * from './rules';
export { AutoDeletePanel, type AutoDeletePanelProps } from './AutoDeletePanel';
export { readAutoDeletePermissions, readAutoDeleteSetting, useAutoDeletePermissions, useAutoDeleteSetting } from './hooks';
export {
  AUTO_DELETE_GAP_MS,
  AUTO_DELETE_PAGE_SIZE,
  deletionRuns,
  roomDeletionDeps,
  runAutoDeletion,
  setAutoDeleteInterval,
  startAutoDeletion,
  useDeletionRun,
  type DeletionRunDeps,
  type DeletionRunState,
} from './run';
