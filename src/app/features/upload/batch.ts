// Sending a batch of files into a room, one after the other: encrypt in an
// encrypted room, upload, build the message and send it. Progress covers
// the whole batch; the first failure ends it and the rest is not sent.
import { buildMediaContent, encryptFile, type EncryptedUpload } from '../media';
import type { MediaInfo } from './mediaInfo';
import type { UploadOptions } from './uploadContent';

export interface BatchDeps {
  isEncrypted: boolean;
  encrypt: (file: File) => Promise<EncryptedUpload>;
  upload: (file: File, options: UploadOptions) => Promise<string>;
  readInfo: (file: File) => Promise<MediaInfo>;
  send: (content: Record<string, unknown>) => Promise<unknown>;
  /** Batch progress, 0–100, each value once. */
  onProgress: (percent: number) => void;
  signal?: AbortSignal;
}

export const defaultEncrypt = encryptFile;

/** Batch progress of file `index` of `count` at `fileProgress` percent (both whole numbers). */
export function batchProgress(index: number, count: number, fileProgress = 0): number {
  if (count <= 0) return 0;
  return Math.round(((index + fileProgress / 100) / count) * 100);
}

/** Percent of one file, to a whole number; 0 while the total is unknown. */
export function fileProgress(loaded: number, total: number): number {
  if (!(total > 0)) return 0;
  return Math.min(100, Math.max(0, Math.round((loaded / total) * 100)));
}

/** Sends `files` in order; rejects at the first failure (nothing after it is sent). */
export async function runUploadBatch(files: readonly File[], deps: BatchDeps): Promise<void> {
  let last = -1;
  const report = (p: number) => {
    if (p === last) return;
    last = p;
    deps.onProgress(p);
  };
  for (let i = 0; i < files.length; i++) {
    const plain = files[i];
    if (deps.signal?.aborted) throw new DOMException('Aborted', 'AbortError');
    report(batchProgress(i, files.length));
    const [info, encrypted] = await Promise.all([deps.readInfo(plain), deps.isEncrypted ? deps.encrypt(plain) : Promise.resolve(null)]);
    const type = plain.type || 'application/octet-stream';
    const mxc = await deps.upload(encrypted ? encrypted.file : plain, {
      name: plain.name,
      // The ciphertext goes up as opaque bytes; the real type travels encrypted in the message.
      type: encrypted ? encrypted.file.type : type,
      signal: deps.signal,
      onProgress: (loaded, total) => report(batchProgress(i, files.length, fileProgress(loaded, total))),
    });
    const content = buildMediaContent({
      name: plain.name,
      mimetype: type,
      size: plain.size,
      source: encrypted ? { mxc, encryption: encrypted.info } : { mxc },
      ...info,
    });
    if (deps.signal?.aborted) throw new DOMException('Aborted', 'AbortError');
    await deps.send(content);
  }
  report(100);
}
