import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import { answerTokenRequests } from '../serviceWorkerPolicy';
import { isFromController, readTokenAnswer, readTokenRequest, requestKind, tokenMayBeSent } from './rules';

const HS = 'https://matrix.example.org';
const THUMB = `${HS}/_matrix/client/v1/media/thumbnail/example.org/abc?width=96&height=96&method=crop`;

describe('which requests the worker handles', () => {
  it.each([
    ['GET', THUMB, 'media'],
    ['GET', `${HS}/_matrix/client/v1/media/download/example.org/abc`, 'media'],
    ['POST', THUMB, 'network'],
    ['PUT', `${HS}/_matrix/client/v1/media/download/example.org/abc`, 'network'],
    ['GET', `${HS}/_matrix/client/v3/sync`, 'network'],
    ['GET', `${HS}/_matrix/media/v3/download/example.org/abc`, 'network'],
    ['GET', 'https://app.example/assets/index-abc.js', 'network'],
    ['GET', 'https://app.example/assets/_matrix/client/v1/media/download/x', 'network'],
    ['GET', 'https://app.example/matrix_sdk_crypto_wasm_bg.wasm', 'network'],
    ['GET', 'https://app.example/worker.mjs', 'network'],
    ['GET', `${HS}/_matrix/client/v1/media/download/x?module=y.wasm`, 'network'],
    ['GET', 'not a url', 'network'],
  ])('%s %s → %s', (method, url, kind) => {
    expect(requestKind(method, url)).toBe(kind);
  });
});

describe('where the token may go', () => {
  it.each([
    [THUMB, HS, true],
    [`${HS}/_matrix/client/v1/media/download/example.org/abc`, `${HS}/`, true],
    ['https://example.org/base/_matrix/client/v1/media/download/s/m', 'https://example.org/base', true],
    // Another origin that merely contains the media path.
    ['https://evil.example/_matrix/client/v1/media/download/example.org/abc', HS, false],
    [`https://evil.example/x?u=${encodeURIComponent(THUMB)}`, HS, false],
    [`https://evil.example/${HS}/_matrix/client/v1/media/thumbnail/x/y`, HS, false],
    ['http://matrix.example.org/_matrix/client/v1/media/thumbnail/x/y', HS, false],
    ['https://matrix.example.org:8448/_matrix/client/v1/media/thumbnail/x/y', HS, false],
    ['https://matrix.example.org.evil.example/_matrix/client/v1/media/thumbnail/x/y', HS, false],
    // The right host, but not its media endpoints, or outside the base path.
    [`${HS}/_matrix/client/v3/sync`, HS, false],
    [`${HS}/other/_matrix/client/v1/media/download/x/y`, HS, false],
    ['https://example.org/_matrix/client/v1/media/download/s/m', 'https://example.org/base', false],
    [THUMB, undefined, false],
    [THUMB, 'not a url', false],
  ])('%s with homeserver %s → %s', (url, homeserver, allowed) => {
    expect(tokenMayBeSent(url, homeserver)).toBe(allowed);
  });

  it('never sends the token to another origin, whatever the path', () => {
    fc.assert(
      fc.property(fc.webUrl({ withQueryParameters: true, withFragments: true }), fc.webPath(), (url, path) => {
        const candidate = new URL(url);
        fc.pre(candidate.origin !== new URL(HS).origin);
        const withMediaPath = `${candidate.origin}${path}/_matrix/client/v1/media/download/example.org/abc${candidate.search}`;
        expect(tokenMayBeSent(url, HS)).toBe(false);
        expect(tokenMayBeSent(withMediaPath, HS)).toBe(false);
      }),
    );
  });
});

describe('messages between page and worker', () => {
  it.each([
    [{ responseKey: 'k', token: 't', homeserver: HS }, { responseKey: 'k', token: 't', homeserver: HS }],
    [{ responseKey: 'k' }, { responseKey: 'k' }],
    [{ responseKey: 'k', token: '', homeserver: 7 }, { responseKey: 'k' }],
    [{ token: 't' }, null],
    ['k', null],
    [null, null],
  ])('the answer %j reads as %j', (message, answer) => {
    expect(readTokenAnswer(message)).toEqual(answer);
  });

  it.each([
    [{ type: 'token', responseKey: 'k' }, { responseKey: 'k' }],
    [{ type: 'token' }, null],
    [{ type: 'other', responseKey: 'k' }, null],
    [undefined, null],
  ])('the request %j reads as %j', (message, request) => {
    expect(readTokenRequest(message)).toEqual(request);
  });

  it('answers the controlling worker only, with the token and the homeserver', async () => {
    const controller = { posted: [] as unknown[], postMessage(m: unknown) { this.posted.push(m); } };
    const other = { posted: [] as unknown[], postMessage(m: unknown) { this.posted.push(m); } };
    let listener: ((event: MessageEvent) => void) | undefined;
    let started = false;
    answerTokenRequests(
      {
        controller: controller as unknown as ServiceWorker,
        addEventListener: ((_type: string, l: (event: MessageEvent) => void) => void (listener = l)) as ServiceWorkerContainer['addEventListener'],
        startMessages: () => void (started = true),
      },
      async (key) => ({ veyra_access_token: 'syt_token', veyra_hs_base_url: HS })[key] ?? null,
    );
    expect(started).toBe(true);
    listener!({ data: { type: 'token', responseKey: 'a' }, source: other } as unknown as MessageEvent);
    listener!({ data: { type: 'token', responseKey: 'b' }, source: null } as unknown as MessageEvent);
    listener!({ data: { type: 'token', responseKey: 'c' }, source: controller } as unknown as MessageEvent);
    listener!({ data: { type: 'GET_VERSION' }, source: controller } as unknown as MessageEvent);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(other.posted).toEqual([]);
    expect(controller.posted).toEqual([{ responseKey: 'c', token: 'syt_token', homeserver: HS }]);
    expect(isFromController(undefined, undefined)).toBe(false);
  });
});
