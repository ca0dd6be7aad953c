// One upload to the homeserver's media repository through the Matrix client
// library: progress, cancelling, and the MXC URI it answers with. The library
// gives up after 30 s without progress.
import type { MatrixClient } from 'matrix-js-sdk';
import { parseMxc } from '../../system/matrix';

export const NO_MXC_ERROR = 'Upload failed - no MXC URL returned';

export interface UploadOptions {
  /** The file name sent with the upload (default: the file's own). */
  name?: string;
  /** The type sent (default: the file's own, else opaque bytes). */
  type?: string;
  /** Send no file name at all. */
  hideFileName?: boolean;
  signal?: AbortSignal;
  onProgress?: (loaded: number, total: number) => void;
}

export type UploadFn = (file: File, options: UploadOptions) => Promise<string>;

/** Uploads `file`; answers its MXC URI, or fails (also when the answer carries none). */
export async function uploadContent(client: Pick<MatrixClient, 'uploadContent'>, file: File, options: UploadOptions = {}): Promise<string> {
  const abortController = new AbortController();
  const outer = options.signal;
  if (outer?.aborted) throw new DOMException('Aborted', 'AbortError');
  const onAbort = () => abortController.abort();
  outer?.addEventListener('abort', onAbort, { once: true });
  try {
    const response = await client.uploadContent(file, {
      name: options.name ?? file.name,
      type: options.type ?? (file.type || 'application/octet-stream'),
      includeFilename: !options.hideFileName,
      abortController,
      progressHandler: options.onProgress ? ({ loaded, total }) => options.onProgress?.(loaded, total) : undefined,
    });
    const mxc = (response as { content_uri?: unknown } | undefined)?.content_uri;
    if (typeof mxc !== 'string' || !parseMxc(mxc)) throw new Error(NO_MXC_ERROR);
    return mxc;
  } finally {
    outer?.removeEventListener('abort', onAbort);
  }
}

/** True for the failure of an upload that was cancelled. */
export function isAbortError(err: unknown): boolean {
  return err instanceof Error && err.name === 'AbortError';
}
