// The chat area's uploads, per room: idle, uploading (with the batch's
// progress) or error. Batches of one room run one after the other; the
// running one can be cancelled, which also drops those waiting.
import { useStore } from 'zustand';
import { createStore } from 'zustand/vanilla';
import type { MatrixClient, Room } from 'matrix-js-sdk';
import { t } from '../../shared/i18n';
import { toFriendlyErrorMessage } from '../../system/observability/friendlyError';
import { defaultEncrypt, runUploadBatch, type BatchDeps } from './batch';
import { readMediaInfo } from './mediaInfo';
import { isAbortError, uploadContent } from './uploadContent';

export type UploadState = 'idle' | 'uploading' | 'error';

export interface RoomUpload {
  state: UploadState;
  /** 0–100 for the whole batch. */
  progress: number;
  /** The short reason of the last failure (state `error`). */
  error?: string;
}

export const IDLE_UPLOAD: RoomUpload = Object.freeze({ state: 'idle', progress: 0 }) as RoomUpload;

export const chatUploads = createStore<{ rooms: Readonly<Record<string, RoomUpload>> }>(() => ({ rooms: {} }));

function setRoom(roomId: string, next: RoomUpload): void {
  chatUploads.setState((s) => ({ rooms: { ...s.rooms, [roomId]: next } }));
}

interface Runner {
  controller: AbortController;
  tail: Promise<void>;
  /** Batches started since the last cancel; a cancel stops them all. */
  generation: number;
}

const runners = new Map<string, Runner>();

/** Stands in for the network and the decoders in tests. */
export type BatchDepsFactory = (client: MatrixClient, room: Room, signal: AbortSignal) => Omit<BatchDeps, 'onProgress' | 'signal'>;

const realDeps: BatchDepsFactory = (client, room) => ({
  isEncrypted: room.hasEncryptionStateEvent(),
  encrypt: defaultEncrypt,
  upload: (file, options) => uploadContent(client, file, options),
  readInfo: readMediaInfo,
  send: (content) => client.sendEvent(room.roomId, 'm.room.message' as never, content as never),
});

let depsFactory: BatchDepsFactory = realDeps;

export function setBatchDepsForTests(factory: BatchDepsFactory | null): void {
  depsFactory = factory ?? realDeps;
}

/**
 * Uploads and sends `files` into `room` in order. Does nothing without files.
 * Resolves when this batch has ended, however it ended.
 */
export function uploadFiles(client: MatrixClient, room: Room, files: readonly File[]): Promise<void> {
  if (files.length === 0) return Promise.resolve();
  const roomId = room.roomId;
  let runner = runners.get(roomId);
  if (!runner || runner.controller.signal.aborted) {
    runner = { controller: new AbortController(), tail: Promise.resolve(), generation: 0 };
    runners.set(roomId, runner);
  }
  const own = runner;
  const generation = own.generation;
  const run = async () => {
    if (own.controller.signal.aborted || own.generation !== generation) return;
    setRoom(roomId, { state: 'uploading', progress: 0 });
    try {
      await runUploadBatch(files, {
        ...depsFactory(client, room, own.controller.signal),
        signal: own.controller.signal,
        onProgress: (progress) => setRoom(roomId, { state: 'uploading', progress }),
      });
      setRoom(roomId, IDLE_UPLOAD);
    } catch (err) {
      if (own.controller.signal.aborted || isAbortError(err)) {
        setRoom(roomId, IDLE_UPLOAD);
        return;
      }
      console.warn('File upload failed:', err);
      setRoom(roomId, { state: 'error', progress: 0, error: toFriendlyErrorMessage(err, t('media.upload_failed_generic')) });
    }
  };
  own.tail = own.tail.then(run);
  return own.tail;
}

/** Stops the running batch of a room and drops the ones waiting. */
export function cancelChatUpload(roomId: string): void {
  const runner = runners.get(roomId);
  if (!runner) return;
  runner.generation += 1;
  runner.controller.abort();
  runners.delete(roomId);
  setRoom(roomId, IDLE_UPLOAD);
}

/** Forgets a failure once the user has seen it. */
export function dismissChatUploadError(roomId: string): void {
  const current = chatUploads.getState().rooms[roomId];
  if (current?.state === 'error') setRoom(roomId, IDLE_UPLOAD);
}

export function useRoomUpload(roomId: string | null | undefined): RoomUpload {
  return useStore(chatUploads, (s) => (roomId ? s.rooms[roomId] ?? IDLE_UPLOAD : IDLE_UPLOAD));
}

export interface FileUpload extends RoomUpload {
  uploadFiles: (files: readonly File[]) => void;
  /** Opens the file picker (several files of any type). */
  pickAndUploadFile: () => void;
  cancel: () => void;
}

/** The chat area's upload of one room. */
export function useFileUpload(client: MatrixClient, room: Room): FileUpload {
  const state = useRoomUpload(room.roomId);
  return {
    ...state,
    uploadFiles: (files) => void uploadFiles(client, room, files),
    pickAndUploadFile: () => {
      const input = document.createElement('input');
      input.type = 'file';
      input.multiple = true;
      input.onchange = () => void uploadFiles(client, room, [...(input.files ?? [])]);
      input.click();
    },
    cancel: () => cancelChatUpload(room.roomId),
  };
}
