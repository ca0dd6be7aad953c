// The conference the user is in (one at most), and the media tiles of its
// SFU room.
import { useStore } from 'zustand';
import { createStore } from 'zustand/vanilla';
import type { MediaTile } from './rules';

export interface ActiveConference {
  roomId: string;
  groupCallId: string;
  isVideo: boolean;
  transport: 'livekit';
  participantCount: number;
  limit: number;
  micMuted: boolean;
  videoMuted: boolean;
  screensharing: boolean;
}

interface ConferenceState {
  active: ActiveConference | null;
  set(active: ActiveConference | null): void;
  /** Merges into the active conference; ignored when there is none. */
  patch(fields: Partial<ActiveConference>): void;
}

export const conferenceStore = createStore<ConferenceState>()((set, get) => ({
  active: null,
  set: (active) => set({ active }),
  patch: (fields) => {
    const active = get().active;
    if (active) set({ active: { ...active, ...fields } });
  },
}));

export const useActiveConference = () => useStore(conferenceStore, (s) => s.active);

/** A LiveKit track as the tiles use it (attach and detach to media elements). */
export interface TileTrack {
  sid?: string;
  attach(element: HTMLMediaElement): HTMLMediaElement;
  detach(element: HTMLMediaElement): HTMLMediaElement;
}

interface MediaState {
  tiles: MediaTile<TileTrack>[];
  setTiles(tiles: MediaTile<TileTrack>[]): void;
}

export const conferenceMedia = createStore<MediaState>()((set) => ({
  tiles: [],
  setTiles: (tiles) => set({ tiles }),
}));

export const useConferenceTiles = () => useStore(conferenceMedia, (s) => s.tiles);
