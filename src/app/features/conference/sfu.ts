// The SFU side of a conference through the LiveKit client: connect, publish
// the microphone (and camera), toggles, and the tiles rebuilt on every room
// signal. Loaded with the LiveKit client on the first conference.
import { Room, RoomEvent, Track, type Participant, type TrackPublication } from 'livekit-client';
import { buildTiles, type TileSource } from './rules';
import { conferenceMedia, type TileTrack } from './store';

const TILE_SIGNALS = [
  RoomEvent.Connected,
  RoomEvent.Disconnected,
  RoomEvent.ParticipantConnected,
  RoomEvent.ParticipantDisconnected,
  RoomEvent.TrackSubscribed,
  RoomEvent.TrackUnsubscribed,
  RoomEvent.LocalTrackPublished,
  RoomEvent.LocalTrackUnpublished,
  RoomEvent.TrackMuted,
  RoomEvent.TrackUnmuted,
] as const;

export interface SfuConnection {
  room: Room;
  setMicrophone(enabled: boolean): Promise<boolean>;
  setCamera(enabled: boolean): Promise<boolean>;
  setScreenshare(enabled: boolean): Promise<boolean>;
  disconnect(): Promise<void>;
}

function track(pub: TrackPublication | undefined): TileTrack | undefined {
  const t = pub?.track;
  return t && !pub?.isMuted ? (t as unknown as TileTrack) : undefined;
}

function source(p: Participant, isLocal: boolean): TileSource<TileTrack> {
  return {
    identity: p.identity,
    isLocal,
    camera: track(p.getTrackPublication(Track.Source.Camera)),
    microphone: track(p.getTrackPublication(Track.Source.Microphone)),
    screen: track(p.getTrackPublication(Track.Source.ScreenShare)),
    screenAudio: track(p.getTrackPublication(Track.Source.ScreenShareAudio)),
  };
}

function rebuildTiles(room: Room): void {
  const participants = [source(room.localParticipant, true), ...[...room.remoteParticipants.values()].map((p) => source(p, false))];
  conferenceMedia.getState().setTiles(room.state === 'disconnected' ? [] : buildTiles(participants));
}

/** Connects to the SFU and publishes the microphone and, for video, the camera. */
export async function connectSfu(url: string, jwt: string, isVideo: boolean, onDisconnected: () => void): Promise<SfuConnection> {
  const room = new Room({ adaptiveStream: true, dynacast: true });
  const rebuild = () => rebuildTiles(room);
  for (const signal of TILE_SIGNALS) room.on(signal, rebuild);
  room.on(RoomEvent.Disconnected, () => {
    conferenceMedia.getState().setTiles([]);
    onDisconnected();
  });
  await room.connect(url, jwt);
  rebuild();
  try {
    await room.localParticipant.setMicrophoneEnabled(true);
    if (isVideo) await room.localParticipant.setCameraEnabled(true);
  } catch (error) {
    console.error('[Conference] Failed to publish local media:', error);
    await room.disconnect();
    throw error;
  }
  rebuild();
  const lp = room.localParticipant;
  return {
    room,
    async setMicrophone(enabled) {
      await lp.setMicrophoneEnabled(enabled);
      rebuild();
      return lp.isMicrophoneEnabled;
    },
    async setCamera(enabled) {
      await lp.setCameraEnabled(enabled);
      rebuild();
      return lp.isCameraEnabled;
    },
    async setScreenshare(enabled) {
      try {
        await lp.setScreenShareEnabled(enabled);
      } catch (error) {
        console.warn('[Conference] Screenshare toggle rejected:', error);
      }
      rebuild();
      return lp.isScreenShareEnabled;
    },
    async disconnect() {
      for (const signal of TILE_SIGNALS) room.off(signal, rebuild);
      await room.disconnect();
      conferenceMedia.getState().setTiles([]);
    },
  };
}
