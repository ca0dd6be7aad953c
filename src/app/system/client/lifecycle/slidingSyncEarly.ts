// The chat list's first sliding request, sent as soon as the page knows its
// stored session: the homeserver works out the list's first screen (on a
// large account most of a warm start) while the messenger's code, the crypto
// engine and the client load. Nothing here needs the Matrix library, so it
// runs from the page's first bundle; the client's sliding start takes the
// answer when its own first request asks exactly the same (slidingSync.ts).
import type { MSC3575SlidingSyncRequest } from 'matrix-js-sdk/lib/sliding-sync';
import { stripTrailingSlashes } from '../../../shared/utils/values';
import type { Session } from '../../session/session';
import { navigationStore } from '../../state/navigation/navigationStore';
import { createHomeserverFetch, type FetchFn } from '../gate';
import { loadStoredVersions } from '../serverInfo/storedVersions';
import { SLIDING_SYNC_TIMEOUT_MS, chooseSyncMode, firstSlidingRequest } from './slidingSyncRules';
import { isRefusedBy, readSlidingSyncSetting } from './slidingSyncSetting';

export const SLIDING_SYNC_PATH = '/_matrix/client/unstable/org.matrix.simplified_msc3575/sync';

/** A first sliding request on its way before the client's start asks for it. */
export interface EarlySlidingRequest {
  /** The request as the library's start would make it (query parameters included). */
  body: MSC3575SlidingSyncRequest;
  /** The server's answer; a failure carries the HTTP status and the Matrix error code. */
  answer: Promise<unknown>;
  abort: AbortController;
}

type Credentials = Pick<Session, 'baseUrl' | 'userId' | 'deviceId' | 'accessToken'>;

let pageRequest: { credentials: Credentials; request: EarlySlidingRequest } | null = null;

/** A failed sliding request, shaped like the library's errors as far as the start reads them. */
export class SlidingRequestError extends Error {
  constructor(
    readonly httpStatus: number,
    readonly errcode: string | undefined,
  ) {
    super(`sliding request failed: ${httpStatus}${errcode ? ` ${errcode}` : ''}`);
    this.name = 'SlidingRequestError';
  }
}

async function readAnswer(response: Response): Promise<unknown> {
  const body: unknown = await response.json().catch(() => null);
  if (response.ok && body && typeof body === 'object') return body;
  const errcode = body && typeof body === 'object' ? (body as { errcode?: unknown }).errcode : undefined;
  throw new SlidingRequestError(response.status, typeof errcode === 'string' ? errcode : undefined);
}

export interface BootDeps {
  storage?: Pick<Storage, 'getItem' | 'setItem'> | null;
  fetchFn?: FetchFn;
  openRoomId?: string | null;
}

/**
 * Sends the first sliding request for `session` when this start will run on
 * sliding sync (the device setting on, the server not known to refuse it,
 * its stored versions offering it or unknown). Through the page's rate-limit
 * gate, to the session's own homeserver only.
 */
export function sendSlidingRequestAtBoot(session: Session, deps: BootDeps = {}): void {
  try {
    sendAtBoot(session, deps);
  } catch {
    // Only a head start: the client's own start sends the request.
  }
}

function sendAtBoot(session: Session, deps: BootDeps): void {
  const storage = deps.storage;
  const setting = readSlidingSyncSetting(storage);
  if (!setting.enabled || isRefusedBy(setting, session.baseUrl)) return;
  if (chooseSyncMode({ enabled: true, refused: false, versions: loadStoredVersions(session.baseUrl, storage) }) !== 'sliding') return;
  const openRoomId = deps.openRoomId === undefined ? navigationStore.getState().selectedRoomId : deps.openRoomId;
  const body = firstSlidingRequest(openRoomId, SLIDING_SYNC_TIMEOUT_MS);
  // What the library sends as the body; the wait goes in the query.
  const json = { lists: body.lists, room_subscriptions: body.room_subscriptions, extensions: body.extensions };
  const abort = new AbortController();
  const send = createHomeserverFetch(session.baseUrl, deps.fetchFn ? { fetchFn: deps.fetchFn } : {});
  const answer = send(`${stripTrailingSlashes(session.baseUrl)}${SLIDING_SYNC_PATH}?timeout=${body.timeout}`, {
    method: 'POST',
    headers: { Authorization: `Bearer ${session.accessToken}`, 'Content-Type': 'application/json' },
    body: JSON.stringify(json),
    signal: abort.signal,
  }).then(readAnswer);
  answer.catch(() => undefined);
  pageRequest?.request.abort.abort();
  const { baseUrl, userId, deviceId, accessToken } = session;
  pageRequest = { credentials: { baseUrl, userId, deviceId, accessToken }, request: { body, answer, abort } };
}

/**
 * The request sent at boot, for the client of `credentials` only (the same
 * server, account, device and token: a logout or another login in between
 * leaves it unused). Taken once; one of another session is dropped.
 */
export function takeSlidingRequestFromBoot(credentials: Credentials): EarlySlidingRequest | null {
  const taken = pageRequest;
  pageRequest = null;
  if (!taken) return null;
  const mine = (Object.keys(taken.credentials) as (keyof Credentials)[]).every((key) => taken.credentials[key] === credentials[key]);
  if (mine) return taken.request;
  taken.request.abort.abort();
  return null;
}
