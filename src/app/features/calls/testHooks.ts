// Test-only hooks (builds made with VEYRA_TEST_HOOKS=1): force relay-only
// ICE, read the peer connections' state and received audio bytes, and tune
// conferences (participant limit, membership timings, SFU statistics).
import type { MatrixClient } from 'matrix-js-sdk';
import { activeSfuRoom, configureConferenceEnvironment } from '../conference';
import { callRegistry } from './callRegistry';

export interface CallStats {
  callId: string;
  connectionState: string;
  iceTransportPolicy: string | undefined;
  turnUrls: string[];
  audioBytesReceived: number;
  relayed: boolean;
}

async function statsOf(pc: RTCPeerConnection): Promise<{ audioBytesReceived: number; relayed: boolean }> {
  const report = await pc.getStats();
  let audioBytesReceived = 0;
  let relayed = false;
  const byId = new Map<string, Record<string, unknown>>();
  report.forEach((s: Record<string, unknown>) => byId.set(String(s.id), s));
  report.forEach((s: Record<string, unknown>) => {
    if (s.type === 'inbound-rtp' && s.kind === 'audio') audioBytesReceived += Number(s.bytesReceived ?? 0);
    if (s.type === 'candidate-pair' && s.state === 'succeeded' && s.nominated) {
      const local = byId.get(String(s.localCandidateId));
      if (local?.candidateType === 'relay') relayed = true;
    }
  });
  return { audioBytesReceived, relayed };
}

export interface CallsTestHooks {
  setForceTurn(force: boolean): void;
  callStats(): Promise<CallStats[]>;
  configureConference(options: { limit?: number; membershipExpiryMs?: number; refreshMarginMs?: number; pollIntervalMs?: number }): void;
  sfuStats(): Promise<{ connected: boolean; remoteAudioTracks: number; audioBytesReceived: number }>;
}

export function installCallsTestHooks(client: MatrixClient): void {
  const hooks: CallsTestHooks = {
    setForceTurn: (force) => client.setForceTURN(force),
    async callStats() {
      const out: CallStats[] = [];
      for (const call of callRegistry.all()) {
        const pc = call.peerConn;
        if (!pc) continue;
        const config = pc.getConfiguration();
        const turnUrls = (config.iceServers ?? []).flatMap((s) => (Array.isArray(s.urls) ? s.urls : [s.urls])).filter((u) => /^turns?:/.test(u));
        out.push({ callId: call.callId, connectionState: pc.connectionState, iceTransportPolicy: config.iceTransportPolicy, turnUrls, ...(await statsOf(pc)) });
      }
      return out;
    },
    configureConference({ limit, membershipExpiryMs, refreshMarginMs, pollIntervalMs }) {
      configureConferenceEnvironment({
        ...(limit !== undefined ? { participantLimit: () => limit } : {}),
        ...(pollIntervalMs !== undefined ? { pollIntervalMs } : {}),
        ...(membershipExpiryMs !== undefined || refreshMarginMs !== undefined
          ? { timingsJson: JSON.stringify({ membership_expiry_ms: membershipExpiryMs, refresh_margin_ms: refreshMarginMs }) }
          : {}),
      });
    },
    async sfuStats() {
      const room = activeSfuRoom();
      if (!room) return { connected: false, remoteAudioTracks: 0, audioBytesReceived: 0 };
      let remoteAudioTracks = 0;
      let audioBytesReceived = 0;
      for (const p of room.remoteParticipants.values()) {
        for (const pub of p.audioTrackPublications.values()) {
          const track = pub.track;
          if (!track) continue;
          remoteAudioTracks += 1;
          const report = await track.receiver?.getStats();
          report?.forEach((s: Record<string, unknown>) => {
            if (s.type === 'inbound-rtp') audioBytesReceived += Number(s.bytesReceived ?? 0);
          });
        }
      }
      return { connected: room.state === 'connected', remoteAudioTracks, audioBytesReceived };
    },
  };
  const target = window as unknown as { __veyraTest?: Record<string, unknown> };
  target.__veyraTest = Object.assign(target.__veyraTest ?? {}, { calls: hooks });
}
