// The built-in VoIP provider: places, answers and ends one-to-one calls
// through the client library's call stack, tracks each call's state into
// snapshots for the provider store, keeps the per-call toggles and the
// history, and makes sure TURN credentials are cached before a call object
// (and its peer connection) exists.
import { CallErrorCode, CallEvent, CallType, createNewMatrixCall, type MatrixCall } from 'matrix-js-sdk/lib/webrtc/call';
import { EventType, type MatrixClient, type MatrixEvent } from 'matrix-js-sdk';
import type { StoreApi } from 'zustand/vanilla';
import type { CallHistoryEntry, CallInfo, ProviderStore, VoIPProviderAPI } from '../../system/veyrasys-core/providers';
import { callRegistry } from './callRegistry';
import { durationSeconds, inviteExpiresAt, mapCallState, remoteParty, turnNeedsRefresh, withHistoryEntry } from './rules';

export const CALL_NOT_FOUND = 'Call not found';
export const UNABLE_TO_CREATE_CALL = 'Unable to create Matrix call';

export interface VoipProviderDeps {
  store: StoreApi<ProviderStore>;
  createCall?: (client: MatrixClient, roomId: string) => MatrixCall | null;
  now?: () => number;
}

interface Tracked {
  call: MatrixCall;
  snapshot: CallInfo;
  detach: () => void;
}

export interface VoipProvider {
  api: VoIPProviderAPI;
  /** Tracks a call the client signalled as incoming. */
  onIncomingCall(call: MatrixCall): void;
  dispose(): void;
}

function findInvite(client: MatrixClient, roomId: string, callId: string): MatrixEvent | undefined {
  const events = client.getRoom(roomId)?.getLiveTimeline().getEvents() ?? [];
  for (let i = events.length - 1; i >= 0; i--) {
    const ev = events[i]!;
    if (ev.getType() === EventType.CallInvite && ev.getContent().call_id === callId) return ev;
  }
  return undefined;
}

export function createVoipProvider(client: MatrixClient, deps: VoipProviderDeps): VoipProvider {
  const { store } = deps;
  const createCall = deps.createCall ?? ((c: MatrixClient, roomId: string) => createNewMatrixCall(c, roomId));
  const now = deps.now ?? Date.now;
  const tracked = new Map<string, Tracked>();
  const muted = new Set<string>();
  const cameraOff = new Set<string>();
  const sharing = new Set<string>();
  let history: CallHistoryEntry[] = [];

  const myUserId = () => client.getUserId() ?? '';

  async function ensureTurnCredentials(): Promise<void> {
    if (!turnNeedsRefresh(client.getTurnServers(), client.getTurnServersExpiry(), now())) return;
    try {
      await client.checkTurnServers();
    } catch (error) {
      // Calls may still connect on a local network.
      console.warn('[Calls] TURN refresh failed:', error);
    }
  }

  function snapshotOf(call: MatrixCall, direction: CallInfo['direction'], isVideo: boolean, startedAt: number): CallInfo {
    const room = client.getRoom(call.roomId);
    const party = remoteParty(direction, call.getOpponentMember(), room?.getJoinedMembers() ?? [], myUserId());
    return { roomId: call.roomId, callId: call.callId, direction, isVideo, state: mapCallState(call.state), ...party, startedAt };
  }

  function clearShown(callId: string): void {
    const s = store.getState();
    // Only this call's snapshots: another call shown meanwhile stays.
    if (s.incomingCall?.callId === callId) s.setIncomingCall(null);
    if (s.activeCall?.callId === callId) s.setActiveCall(null);
  }

  function drop(callId: string): void {
    tracked.get(callId)?.detach();
    tracked.delete(callId);
    callRegistry.delete(callId);
    muted.delete(callId);
    cameraOff.delete(callId);
    sharing.delete(callId);
  }

  function update(callId: string): void {
    const entry = tracked.get(callId);
    if (!entry) return;
    const state = mapCallState(entry.call.state);
    const snapshot: CallInfo = { ...entry.snapshot, state, duration: durationSeconds(entry.snapshot.startedAt, now()) };
    entry.snapshot = snapshot;
    if (state === 'ended') {
      history = withHistoryEntry(history, snapshot, now());
      drop(callId);
      clearShown(callId);
      return;
    }
    const s = store.getState();
    if (snapshot.direction === 'incoming' && state === 'ringing') {
      s.setIncomingCall(snapshot);
    } else {
      if (s.incomingCall?.callId === callId) s.setIncomingCall(null);
      s.setActiveCall(snapshot);
    }
  }

  function track(call: MatrixCall, direction: CallInfo['direction'], isVideo: boolean): void {
    const callId = call.callId;
    const onChange = () => update(callId);
    call.on(CallEvent.State, onChange);
    call.on(CallEvent.Hangup, onChange);
    let ringTimer: ReturnType<typeof setTimeout> | undefined;
    if (direction === 'incoming') {
      // The library arms its own ringing timer only when it knows the
      // invite's age; without one a dead caller's invite would ring forever.
      const invite = findInvite(client, call.roomId, callId);
      const at = inviteExpiresAt(now(), invite?.getContent().lifetime, invite?.getLocalAge());
      ringTimer = setTimeout(() => {
        if (mapCallState(call.state) !== 'ringing') return;
        call.hangup(CallErrorCode.InviteTimeout, true);
        update(callId);
      }, Math.max(0, at - now()));
    }
    const snapshot = snapshotOf(call, direction, isVideo, now());
    tracked.set(callId, {
      call,
      snapshot,
      detach: () => {
        call.removeListener(CallEvent.State, onChange);
        call.removeListener(CallEvent.Hangup, onChange);
        if (ringTimer) clearTimeout(ringTimer);
      },
    });
    callRegistry.set(callId, call);
    if (snapshot.state === 'ended') {
      update(callId);
      return;
    }
    if (direction === 'incoming') store.getState().setIncomingCall(snapshot);
    else store.getState().setActiveCall(snapshot);
  }

  function held(callId: string): Tracked {
    const entry = tracked.get(callId);
    if (!entry) throw new Error(CALL_NOT_FOUND);
    return entry;
  }

  const api: VoIPProviderAPI = {
    async startCall(roomId, isVideo) {
      await ensureTurnCredentials();
      const call = createCall(client, roomId);
      if (!call) throw new Error(UNABLE_TO_CREATE_CALL);
      track(call, 'outgoing', isVideo);
      if (isVideo) await call.placeVideoCall();
      else await call.placeVoiceCall();
      return call.callId;
    },
    async answerCall(callId, withVideo) {
      const entry = held(callId);
      await ensureTurnCredentials();
      await entry.call.answer(true, withVideo);
      if (!withVideo) cameraOff.add(callId);
      // The answer may have ended the call (no microphone, for instance).
      if (!tracked.has(callId)) return;
      const snapshot: CallInfo = { ...snapshotOf(entry.call, 'incoming', withVideo, now()), state: 'connected' };
      entry.snapshot = snapshot;
      const s = store.getState();
      s.setIncomingCall(null);
      s.setActiveCall(snapshot);
    },
    async endCall(callId) {
      const entry = tracked.get(callId);
      if (!entry) return;
      const snapshot = entry.snapshot;
      // A caller ignores a hang-up from a callee it has not chosen yet:
      // declining a ringing call has to be a reject, or the caller rings on.
      if (snapshot.direction === 'incoming' && mapCallState(entry.call.state) === 'ringing') entry.call.reject();
      else entry.call.hangup(CallErrorCode.UserHangup, false);
      if (tracked.has(callId)) {
        history = withHistoryEntry(history, { ...snapshot, state: 'ended' }, now());
        drop(callId);
      }
      clearShown(callId);
    },
    async toggleMute(callId) {
      const entry = held(callId);
      const next = !muted.has(callId);
      if (next) muted.add(callId);
      else muted.delete(callId);
      await entry.call.setMicrophoneMuted(next);
      return next;
    },
    async toggleVideo(callId) {
      const entry = held(callId);
      const next = !cameraOff.has(callId);
      if (next) cameraOff.add(callId);
      else cameraOff.delete(callId);
      await entry.call.setLocalVideoMuted(next);
      return next;
    },
    async toggleScreenshare(callId) {
      const entry = held(callId);
      const wanted = !sharing.has(callId);
      const result = await entry.call.setScreensharingEnabled(wanted);
      const on = wanted && result !== false;
      if (on) sharing.add(callId);
      else sharing.delete(callId);
      return on;
    },
    async getActiveCalls() {
      return [...tracked.values()].map((t) => t.snapshot);
    },
    async getCallHistory() {
      return [...history];
    },
  };

  return {
    api,
    onIncomingCall(call) {
      if (tracked.has(call.callId)) return;
      track(call, 'incoming', call.type === CallType.Video);
    },
    dispose() {
      for (const callId of [...tracked.keys()]) drop(callId);
    },
  };
}
