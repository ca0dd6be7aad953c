// The conference controller: one conference at a time for the page. It finds
// or starts the room's conference, feeds the session machine with room state
// and the clock, executes the machine's actions (state events, the store,
// teardown), and connects the media to the SFU. The membership goes out
// before media flows, so others see the user in the call first.
import { Method, RoomStateEvent, type MatrixClient, type MatrixEvent, type RoomState } from 'matrix-js-sdk';
import type { ActionEnvelope, SessionSnapshot, VeyraGroupCallSession } from './sdk';
import {
  CALL_EVENT_TYPE,
  ConferenceFullError,
  DEFAULT_PARTICIPANT_LIMIT,
  LIVEKIT_SERVICE_URL_KEY,
  MEMBER_EVENT_TYPE,
  NOT_INITIALISED,
  NO_TRANSPORT,
  POLL_INTERVAL_MS,
  TRANSPORT_PATHS,
  findRunningCall,
  newConferenceId,
  parseSfuAccess,
  pickLivekitServiceUrl,
  powerLevelsForMembers,
  usableServiceUrl,
  type StateLike,
} from './rules';
import { conferenceStore } from './store';
import type { SfuConnection } from './sfu';

const SFU_EXCHANGE_TIMEOUT_MS = 15_000;

type SdkModule = typeof import('./sdk');
type SfuModule = typeof import('./sfu');

/** What the controller needs from the outside; tests replace parts of it. */
export interface ControllerEnvironment {
  now(): number;
  loadSdk(): Promise<SdkModule>;
  loadSfu(): Promise<SfuModule>;
  fetch: typeof fetch;
  uuid(): string;
  /** The participant limit of conferences organised by `organizer`. */
  participantLimit(organizer: string): number;
  pollIntervalMs: number;
  /** Session timings for the machine (JSON), when not its own. */
  timingsJson?: string;
}

const defaultEnvironment = (): ControllerEnvironment => ({
  now: Date.now,
  loadSdk: () => import('./sdk'),
  loadSfu: () => import('./sfu'),
  fetch: (...args) => globalThis.fetch(...args),
  uuid: () => crypto.randomUUID(),
  participantLimit: () => DEFAULT_PARTICIPANT_LIMIT,
  pollIntervalMs: POLL_INTERVAL_MS,
});

interface ConferenceContext {
  roomId: string;
  groupCallId: string;
  serviceUrl: string;
  session: VeyraGroupCallSession;
  isVideo: boolean;
  stopListening: () => void;
  pollTimer: ReturnType<typeof setInterval> | undefined;
  sfu: SfuConnection | null;
  torn: boolean;
}

let client: MatrixClient | null = null;
let env: ControllerEnvironment = defaultEnvironment();
let context: ConferenceContext | null = null;
let joining: { roomId: string; promise: Promise<void> } | null = null;
let sdkModule: SdkModule | null = null;

/** Changes parts of the environment (tests and the test hooks); answers the previous one. */
export function configureConferenceEnvironment(changes: Partial<ControllerEnvironment>): ControllerEnvironment {
  const previous = env;
  env = { ...env, ...changes };
  return previous;
}

export function participantLimitFor(organizer: string): number {
  return env.participantLimit(organizer);
}

async function loadSdkOnce(): Promise<SdkModule> {
  // A failed load is tried again at the next conference.
  if (!sdkModule) sdkModule = await env.loadSdk();
  return sdkModule;
}

/** Starts the controller for `c`; the answer tears it down (leaving a running conference, not awaited). */
export function initGroupCallController(c: MatrixClient): () => void {
  client = c;
  return () => {
    if (client !== c) return;
    if (context) void leaveConference().catch((error) => console.warn('[Conference] Failed to leave on teardown:', error));
    client = null;
  };
}

export function isGroupCallControllerRunning(): boolean {
  return client !== null;
}

function stateEvents(c: MatrixClient, roomId: string, type: string): StateLike[] {
  const events = c.getRoom(roomId)?.currentState.getStateEvents(type) ?? [];
  return events.map((ev) => ({ stateKey: ev.getStateKey() ?? '', sender: ev.getSender() ?? '', ts: ev.getTs(), content: ev.getContent() }));
}

/** The LiveKit token service the homeserver advertises: the stable path first, then the unstable one. */
export async function discoverServiceUrl(c: MatrixClient): Promise<string | null> {
  for (const path of TRANSPORT_PATHS) {
    let body: unknown;
    try {
      body = await c.http.authedRequest(Method.Get, '', undefined, undefined, { prefix: path });
    } catch (error) {
      // A status from the server means "none here"; a network failure fails the join.
      if (typeof (error as { httpStatus?: unknown }).httpStatus === 'number') continue;
      throw error;
    }
    const url = usableServiceUrl(pickLivekitServiceUrl(body));
    if (url) return url;
  }
  return null;
}

async function exchangeForSfuAccess(c: MatrixClient, serviceUrl: string, roomId: string): Promise<{ url: string; jwt: string }> {
  const openid = await c.getOpenIdToken();
  const res = await env.fetch(`${serviceUrl}/sfu/get`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ room: roomId, openid_token: openid, device_id: c.getDeviceId() ?? 'UNKNOWN' }),
    signal: AbortSignal.timeout(SFU_EXCHANGE_TIMEOUT_MS),
    redirect: 'error',
    credentials: 'omit',
  });
  if (!res.ok) throw new Error(`SFU access exchange failed: ${res.status}`);
  return parseSfuAccess(await res.json().catch(() => null));
}

async function ensureMembersMayJoin(c: MatrixClient, roomId: string): Promise<void> {
  try {
    const current = c.getRoom(roomId)?.currentState.getStateEvents('m.room.power_levels', '')?.getContent() ?? {};
    const next = powerLevelsForMembers(current);
    if (next) await c.sendStateEvent(roomId, 'm.room.power_levels' as never, next as never, '');
  } catch (error) {
    console.warn('[Conference] Could not adjust power levels for conference members:', error);
  }
}

function snapshotOf(ctx: ConferenceContext): SessionSnapshot {
  return JSON.parse(ctx.session.snapshot()) as SessionSnapshot;
}

/** Runs one list of machine actions in order; "ended" tears down and drops the rest. */
async function execute(ctx: ConferenceContext, json: string): Promise<void> {
  const c = client;
  if (!c) return;
  const envelopes = JSON.parse(json) as ActionEnvelope[];
  for (const { action } of envelopes) {
    if (ctx.torn && action.kind !== 'publish_member_state') return;
    switch (action.kind) {
      case 'publish_call_state':
        await c.sendStateEvent(ctx.roomId, CALL_EVENT_TYPE as never, { ...action.content, [LIVEKIT_SERVICE_URL_KEY]: ctx.serviceUrl } as never, ctx.groupCallId);
        break;
      case 'publish_member_state':
        await c.sendStateEvent(ctx.roomId, MEMBER_EVENT_TYPE as never, { 'm.calls': action.entry ? [action.entry] : [] } as never, c.getSafeUserId());
        break;
      case 'participants_changed':
        if (!ctx.torn) conferenceStore.getState().patch({ participantCount: Math.max(1, snapshotOf(ctx).participant_user_count) });
        break;
      case 'join_denied':
        throw new ConferenceFullError(action.limit);
      case 'ended':
        await teardown(ctx);
        return;
      default:
        // Child calls: media goes only through the SFU.
        break;
    }
  }
}

async function teardown(ctx: ConferenceContext): Promise<void> {
  if (ctx.torn) return;
  ctx.torn = true;
  ctx.stopListening();
  if (ctx.pollTimer) clearInterval(ctx.pollTimer);
  ctx.session.free();
  if (context === ctx) {
    context = null;
    conferenceStore.getState().set(null);
  }
  const sfu = ctx.sfu;
  ctx.sfu = null;
  if (sfu) await sfu.disconnect().catch((error) => console.warn('[Conference] SFU disconnect failed:', error));
}

/** Starts the room's conference or joins the one running. */
export function startOrJoinConference(roomId: string, isVideo: boolean): Promise<void> {
  if (joining?.roomId === roomId) return joining.promise;
  const promise = join(roomId, isVideo).finally(() => {
    if (joining?.promise === promise) joining = null;
  });
  joining = { roomId, promise };
  return promise;
}

async function join(roomId: string, isVideo: boolean): Promise<void> {
  const c = client;
  if (!c) throw new Error(NOT_INITIALISED);
  if (context) {
    if (context.roomId === roomId) return;
    const previous = context;
    await execute(previous, previous.session.leave()).catch(() => undefined);
    await teardown(previous);
  }
  const discovered = await discoverServiceUrl(c);
  const sdk = await loadSdkOnce();
  const userId = c.getSafeUserId();
  const deviceId = c.getDeviceId() ?? 'UNKNOWN';
  const sessionId = env.uuid();

  const running = findRunningCall(stateEvents(c, roomId, CALL_EVENT_TYPE));
  let session: VeyraGroupCallSession;
  let groupCallId: string;
  let serviceUrl: string | null;
  let limit: number;
  let callIsVideo = isVideo;
  if (running) {
    groupCallId = running.stateKey;
    serviceUrl = usableServiceUrl(running.content[LIVEKIT_SERVICE_URL_KEY]) ?? discovered;
    limit = env.participantLimit(running.sender);
    session = sdk.VeyraGroupCallSession.fromState(roomId, groupCallId, userId, deviceId, sessionId, JSON.stringify(running.content), running.sender, limit, env.timingsJson);
    if (running.content['m.type'] === 'm.voice') callIsVideo = false;
    else if (running.content['m.type'] === 'm.video') callIsVideo = isVideo;
  } else {
    groupCallId = newConferenceId(env.uuid);
    serviceUrl = discovered;
    limit = env.participantLimit(userId);
    if (serviceUrl) await ensureMembersMayJoin(c, roomId);
    session = sdk.VeyraGroupCallSession.create(roomId, groupCallId, userId, deviceId, sessionId, isVideo ? 'm.video' : 'm.voice', 'm.prompt', limit, env.timingsJson);
  }
  if (!serviceUrl) {
    session.free();
    throw new Error(NO_TRANSPORT);
  }

  const ctx: ConferenceContext = { roomId, groupCallId, serviceUrl, session, isVideo: callIsVideo, stopListening: () => undefined, pollTimer: undefined, sfu: null, torn: false };
  context = ctx;
  ctx.pollTimer = setInterval(() => {
    if (ctx.torn) return;
    void execute(ctx, ctx.session.poll(env.now())).catch((error) => console.error('[Conference] Failed to execute conference actions:', error));
  }, env.pollIntervalMs);
  conferenceStore.getState().set({
    roomId, groupCallId, isVideo: callIsVideo, transport: 'livekit', participantCount: 1, limit, micMuted: false, videoMuted: !callIsVideo, screensharing: false,
  });

  try {
    const startedAt = env.now();
    await execute(ctx, session.drainPending());
    // Every member state already in the room, the user's own included: other
    // devices of the user keep their records in the entry this one publishes.
    for (const ev of stateEvents(c, roomId, MEMBER_EVENT_TYPE)) {
      await execute(ctx, session.onMemberState(ev.stateKey, JSON.stringify(ev.content), startedAt));
    }
    await execute(ctx, session.enter(startedAt));
    if (ctx.torn) throw new Error('The conference ended');
    ctx.stopListening = listen(c, ctx);
    conferenceStore.getState().patch({ participantCount: Math.max(1, snapshotOf(ctx).participant_user_count) });
    const access = await exchangeForSfuAccess(c, serviceUrl, roomId);
    if (ctx.torn) return;
    const { connectSfu } = await env.loadSfu();
    const sfu = await connectSfu(access.url, access.jwt, callIsVideo, () => {
      if (ctx.sfu === sfu) ctx.sfu = null;
    });
    if (ctx.torn) {
      await sfu.disconnect();
      return;
    }
    ctx.sfu = sfu;
  } catch (error) {
    console.error('[Conference] Failed to enter conference:', error);
    if (!ctx.torn) await execute(ctx, session.leave()).catch(() => undefined);
    await teardown(ctx);
    throw error;
  }
}

function listen(c: MatrixClient, ctx: ConferenceContext): () => void {
  const onState = (event: MatrixEvent, state: RoomState) => {
    if (ctx.torn || state.roomId !== ctx.roomId) return;
    const type = event.getType();
    let json: string | null = null;
    if (type === CALL_EVENT_TYPE && event.getStateKey() === ctx.groupCallId) json = ctx.session.onCallState(JSON.stringify(event.getContent()));
    else if (type === MEMBER_EVENT_TYPE) json = ctx.session.onMemberState(event.getStateKey() ?? '', JSON.stringify(event.getContent()), env.now());
    if (json && json !== '[]') void execute(ctx, json).catch((error) => console.error('[Conference] Failed to execute conference actions:', error));
  };
  c.on(RoomStateEvent.Events, onState);
  return () => c.removeListener(RoomStateEvent.Events, onState);
}

/** Leaves the active conference. */
export async function leaveConference(): Promise<void> {
  const ctx = context;
  if (!ctx) return;
  try {
    await execute(ctx, ctx.session.leave());
  } catch (error) {
    console.error('[Conference] Failed to retract membership:', error);
  }
  await teardown(ctx);
}

export async function toggleConferenceMute(): Promise<void> {
  const sfu = context?.sfu;
  const micMuted = sfu ? !(await sfu.setMicrophone(!sfu.room.localParticipant.isMicrophoneEnabled)) : true;
  conferenceStore.getState().patch({ micMuted });
}

export async function toggleConferenceVideo(): Promise<void> {
  const sfu = context?.sfu;
  const videoMuted = sfu ? !(await sfu.setCamera(!sfu.room.localParticipant.isCameraEnabled)) : true;
  conferenceStore.getState().patch({ videoMuted });
}

export async function toggleConferenceScreenshare(): Promise<void> {
  const sfu = context?.sfu;
  const screensharing = sfu ? await sfu.setScreenshare(!sfu.room.localParticipant.isScreenShareEnabled) : false;
  conferenceStore.getState().patch({ screensharing });
}

/** The SFU room of the active conference, for diagnostics and tests. */
export function activeSfuRoom(): SfuConnection['room'] | null {
  return context?.sfu?.room ?? null;
}
