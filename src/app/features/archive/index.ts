export * from './rules';
export { ARCHIVE_SAVE_DEBOUNCE_MS, archiveRecordSource, archiveStore, archiveSync, createArchiveStore, useArchive, type ArchiveState, type ArchiveStore, type ArchiveStoreApi } from './store';
export { NO_ARCHIVE_PINS, archivePins, useArchivePins, type ArchivePins } from './pins';
export { toggleArchive } from './actions';
