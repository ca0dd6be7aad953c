// The upload of one file outside the chat (room avatars and icons of the
// settings screens): a record that goes idle → loading → success or error,
// with progress in bytes, and a binding that starts and cancels it.
import { useCallback, useEffect, useRef } from 'react';
import { useStore } from 'zustand';
import { createStore, type StoreApi } from 'zustand/vanilla';
import type { MatrixClient } from 'matrix-js-sdk';
import { useServerInfo, type MediaConfig } from '../../system/client/serverInfo';
import { isAbortError, uploadContent } from './uploadContent';

export type UploadStatus = 'idle' | 'loading' | 'success' | 'error';

export type Upload =
  | { status: 'idle'; file: File }
  | { status: 'loading'; file: File; cancel: () => void; progress: { loaded: number; total: number } }
  | { status: 'success'; file: File; mxc: string }
  | { status: 'error'; file: File; error: { message: string } };

export type UploadRecordStore = StoreApi<{ upload: Upload }>;

export function createUploadStore(file: File): UploadRecordStore {
  return createStore<{ upload: Upload }>(() => ({ upload: { status: 'idle', file } }));
}

/** Progress updates of a record come at most once per this many ms (the first at once). */
export const UPLOAD_PROGRESS_INTERVAL_MS = 200;

/**
 * Calls `fn` at once, then at most once per `intervalMs`; a call inside the
 * interval is kept and delivered when it ends (only the latest one).
 */
export function throttleLatest<A extends unknown[]>(fn: (...args: A) => void, intervalMs: number, now: () => number = Date.now) {
  let lastAt = -Infinity;
  let pending: A | null = null;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const flush = () => {
    timer = undefined;
    if (!pending) return;
    const args = pending;
    pending = null;
    lastAt = now();
    fn(...args);
  };
  const call = (...args: A) => {
    const wait = lastAt + intervalMs - now();
    if (wait <= 0 && !timer) {
      lastAt = now();
      fn(...args);
      return;
    }
    pending = args;
    timer ??= setTimeout(flush, Math.max(0, wait));
  };
  call.cancel = () => {
    clearTimeout(timer);
    timer = undefined;
    pending = null;
  };
  return call;
}

/** Starts the upload of a record's file; the record follows it. Answers the MXC URI, or undefined when it failed. */
export async function startRecordUpload(client: Pick<MatrixClient, 'uploadContent'>, store: UploadRecordStore, hideFileName = false): Promise<string | undefined> {
  const { upload } = store.getState();
  if (upload.status === 'loading') return undefined;
  const file = upload.file;
  const controller = new AbortController();
  const progress = throttleLatest((loaded: number, total: number) => {
    const current = store.getState().upload;
    if (current.status === 'loading' && current.cancel === cancel) store.setState({ upload: { ...current, progress: { loaded, total } } });
  }, UPLOAD_PROGRESS_INTERVAL_MS);
  const cancel = () => controller.abort();
  store.setState({ upload: { status: 'loading', file, cancel, progress: { loaded: 0, total: file.size } } });
  try {
    const mxc = await uploadContent(client, file, { hideFileName, signal: controller.signal, onProgress: progress });
    progress.cancel();
    store.setState({ upload: { status: 'success', file, mxc } });
    return mxc;
  } catch (err) {
    progress.cancel();
    const message = isAbortError(err) ? 'Upload cancelled' : err instanceof Error && err.message ? err.message : String(err);
    store.setState({ upload: { status: 'error', file, error: { message } } });
    return undefined;
  }
}

export interface BoundUpload {
  upload: Upload;
  startUpload: () => Promise<string | undefined>;
  /** Only while loading. */
  cancelUpload: () => void;
}

/** Binds a record to the client: start, cancel, and the record as it changes. An upload still running when the view goes away is cancelled. */
export function useBindUploadStore(client: MatrixClient, store: UploadRecordStore, hideFileName = false): BoundUpload {
  const upload = useStore(store, (s) => s.upload);
  const storeRef = useRef(store);
  storeRef.current = store;
  useEffect(
    () => () => {
      const current = store.getState().upload;
      if (current.status === 'loading') current.cancel();
    },
    [store],
  );
  const startUpload = useCallback(() => startRecordUpload(client, storeRef.current, hideFileName), [client, hideFileName]);
  const cancelUpload = useCallback(() => {
    const current = storeRef.current.getState().upload;
    if (current.status === 'loading') current.cancel();
  }, []);
  return { upload, startUpload, cancelUpload };
}

/** The homeserver's media configuration (`m.upload.size` in bytes), empty until known. */
export function useMediaConfig(): MediaConfig {
  return useServerInfo((s) => s.mediaConfig);
}
