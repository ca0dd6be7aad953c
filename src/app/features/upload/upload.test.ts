import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { MatrixClient, Room } from 'matrix-js-sdk';
import { encryptFile } from '../media';
import { batchProgress, runUploadBatch, type BatchDeps } from './batch';
import { cancelChatUpload, chatUploads, setBatchDepsForTests, uploadFiles, type BatchDepsFactory } from './chatUploads';
import { NO_MXC_ERROR, uploadContent, type UploadOptions } from './uploadContent';
import { createUploadStore, startRecordUpload, throttleLatest } from './uploadRecord';

const png = (name: string) => new File([new Uint8Array([137, 80, 78, 71])], name, { type: 'image/png' });
const pdf = new File(['%PDF-1.7'], 'report.pdf', { type: 'application/pdf' });

function fakeDeps(over: Partial<BatchDeps> = {}) {
  const sent: Record<string, unknown>[] = [];
  const uploaded: { file: File; options: UploadOptions }[] = [];
  const progress: number[] = [];
  const deps: BatchDeps = {
    isEncrypted: false,
    encrypt: encryptFile,
    upload: async (file, options) => {
      uploaded.push({ file, options });
      options.onProgress?.(file.size / 2, file.size);
      options.onProgress?.(file.size, file.size);
      return `mxc://hs.example/m${uploaded.length}`;
    },
    readInfo: async (file) => (file.type.startsWith('image/') ? { width: 4, height: 3 } : {}),
    send: async (content) => void sent.push(content),
    onProgress: (p) => progress.push(p),
    ...over,
  };
  return { deps, sent, uploaded, progress };
}

describe('sending a batch of files', () => {
  it('sends two pasted images in order, the progress going 0 → 50 → 100', async () => {
    const { deps, sent, progress } = fakeDeps({ upload: async () => 'mxc://hs.example/x' });
    await runUploadBatch([png('one.png'), png('two.png')], deps);
    expect(sent.map((c) => c.body)).toEqual(['one.png', 'two.png']);
    expect(sent[0]).toMatchObject({ msgtype: 'm.image', url: 'mxc://hs.example/x', info: { w: 4, h: 3, mimetype: 'image/png', size: 4 } });
    expect(progress).toEqual([0, 50, 100]);
  });

  it('counts upload progress into the batch', async () => {
    const { deps, progress } = fakeDeps();
    await runUploadBatch([png('a.png'), pdf], deps);
    expect(progress).toEqual([0, 25, 50, 75, 100]);
    expect(batchProgress(1, 3, 50)).toBe(50);
  });

  it('in an encrypted room uploads opaque ciphertext and sends a file record without url (a PDF as m.file)', async () => {
    const { deps, sent, uploaded } = fakeDeps({ isEncrypted: true });
    await runUploadBatch([pdf], deps);
    expect(uploaded[0].file.type).toBe('application/octet-stream');
    expect(uploaded[0].options).toMatchObject({ name: 'report.pdf', type: 'application/octet-stream' });
    expect(new Uint8Array(await uploaded[0].file.arrayBuffer())).not.toEqual(new Uint8Array(await pdf.arrayBuffer()));
    expect(sent[0]).toMatchObject({ msgtype: 'm.file', body: 'report.pdf', filename: 'report.pdf', info: { mimetype: 'application/pdf', size: pdf.size } });
    expect(sent[0].url).toBeUndefined();
    expect(sent[0].file).toMatchObject({ url: 'mxc://hs.example/m1', v: 'v2' });
  });

  it('stops at the first failure: nothing after it is sent', async () => {
    let n = 0;
    const { deps, sent } = fakeDeps({
      upload: async () => {
        n += 1;
        if (n === 2) throw new Error('M_TOO_LARGE');
        return 'mxc://hs.example/ok';
      },
    });
    await expect(runUploadBatch([png('1.png'), png('2.png'), png('3.png')], deps)).rejects.toThrow('M_TOO_LARGE');
    expect(sent.map((c) => c.body)).toEqual(['1.png']);
  });

  it('fails an upload whose answer carries no MXC URI', async () => {
    const client = { uploadContent: vi.fn(async () => ({})) } as unknown as MatrixClient;
    await expect(uploadContent(client, pdf)).rejects.toThrow(NO_MXC_ERROR);
    const bad = { uploadContent: async () => ({ content_uri: 'https://evil.example/x' }) } as unknown as MatrixClient;
    await expect(uploadContent(bad, pdf)).rejects.toThrow(NO_MXC_ERROR);
  });
});

describe('the chat area upload state', () => {
  const room = { roomId: '!r:hs' } as Room;
  const client = {} as MatrixClient;
  afterEach(() => setBatchDepsForTests(null));

  function withDeps(upload: BatchDeps['upload'], sent: unknown[] = []) {
    const factory: BatchDepsFactory = () => ({ isEncrypted: false, encrypt: encryptFile, upload, readInfo: async () => ({}), send: async (c) => void sent.push(c) });
    setBatchDepsForTests(factory);
  }

  it('goes uploading → idle, and error with a short reason on a failure', async () => {
    const states: string[] = [];
    const unsub = chatUploads.subscribe((s) => states.push(`${s.rooms[room.roomId]?.state}:${s.rooms[room.roomId]?.progress}`));
    withDeps(async () => 'mxc://hs.example/a');
    await uploadFiles(client, room, [png('a.png')]);
    expect(states[0]).toBe('uploading:0');
    expect(states.at(-1)).toBe('idle:0');
    withDeps(async () => {
      throw Object.assign(new Error('File too large'), { errcode: 'M_TOO_LARGE', httpStatus: 413 });
    });
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await uploadFiles(client, room, [png('b.png')]);
    expect(warn).toHaveBeenCalledWith('File upload failed:', expect.any(Error));
    warn.mockRestore();
    expect(chatUploads.getState().rooms[room.roomId]).toMatchObject({ state: 'error' });
    expect(chatUploads.getState().rooms[room.roomId].error).toBeTruthy();
    unsub();
  });

  it('cancelling stops the running batch and drops the waiting ones', async () => {
    const sent: unknown[] = [];
    let release!: () => void;
    withDeps(
      (_file, options) =>
        new Promise((resolve, reject) => {
          release = () => resolve('mxc://hs.example/late');
          options.signal?.addEventListener('abort', () => reject(new DOMException('Aborted', 'AbortError')));
        }),
      sent,
    );
    const first = uploadFiles(client, room, [png('1.png')]);
    const second = uploadFiles(client, room, [png('2.png')]);
    await vi.waitFor(() => expect(release).toBeDefined());
    cancelChatUpload(room.roomId);
    await Promise.all([first, second]);
    expect(sent).toEqual([]);
    expect(chatUploads.getState().rooms[room.roomId]).toMatchObject({ state: 'idle' });
  });
});

describe('the upload record of the settings screens', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('passes progress on at once, then at most once per 200 ms, always delivering the latest', () => {
    let now = 0;
    const seen: number[] = [];
    const throttled = throttleLatest((n: number) => seen.push(n), 200, () => now);
    throttled(1);
    throttled(2);
    throttled(3);
    expect(seen).toEqual([1]);
    now = 200;
    vi.advanceTimersByTime(200);
    expect(seen).toEqual([1, 3]);
    now = 450;
    throttled(4);
    expect(seen).toEqual([1, 3, 4]);
  });

  it('goes idle → loading (0 of the size) → success with the MXC URI; a cancel ends in error', async () => {
    const file = png('icon.png');
    const store = createUploadStore(file);
    const statuses: string[] = [];
    store.subscribe((s) => statuses.push(s.upload.status === 'loading' ? `loading:${s.upload.progress.loaded}/${s.upload.progress.total}` : s.upload.status));
    const ok = { uploadContent: async () => ({ content_uri: 'mxc://hs.example/icon' }) } as unknown as MatrixClient;
    await expect(startRecordUpload(ok, store)).resolves.toBe('mxc://hs.example/icon');
    expect(statuses).toEqual([`loading:0/${file.size}`, 'success']);
    expect(store.getState().upload).toMatchObject({ status: 'success', mxc: 'mxc://hs.example/icon' });

    const hanging = {
      uploadContent: (_f: File, opts: { abortController: AbortController }) =>
        new Promise((_, reject) => opts.abortController.signal.addEventListener('abort', () => reject(new DOMException('Aborted', 'AbortError')))),
    } as unknown as MatrixClient;
    const second = createUploadStore(file);
    const running = startRecordUpload(hanging, second);
    const loading = second.getState().upload;
    expect(loading.status).toBe('loading');
    if (loading.status === 'loading') loading.cancel();
    await running;
    expect(second.getState().upload).toMatchObject({ status: 'error', error: { message: 'Upload cancelled' } });
  });
});
