// Uploads: files chosen, pasted or dropped into a chat (one batch after the
// other, with progress and cancel), and single-file uploads of the settings
// screens.
export { NO_MXC_ERROR, isAbortError, uploadContent, type UploadFn, type UploadOptions } from './uploadContent';
export { MEDIA_INFO_TIMEOUT_MS, readMediaInfo, type MediaInfo } from './mediaInfo';
export { batchProgress, fileProgress, runUploadBatch, type BatchDeps } from './batch';
export {
  IDLE_UPLOAD,
  cancelChatUpload,
  chatUploads,
  dismissChatUploadError,
  setBatchDepsForTests,
  uploadFiles,
  useFileUpload,
  useRoomUpload,
  type BatchDepsFactory,
  type FileUpload,
  type RoomUpload,
  type UploadState,
} from './chatUploads';
export {
  UPLOAD_PROGRESS_INTERVAL_MS,
  createUploadStore,
  startRecordUpload,
  throttleLatest,
  useBindUploadStore,
  useMediaConfig,
  type BoundUpload,
  type Upload,
  type UploadRecordStore,
  type UploadStatus,
} from './uploadRecord';
export { DropTarget } from './DropTarget';
