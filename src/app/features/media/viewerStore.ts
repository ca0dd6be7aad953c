// The one media viewer of the page: which picture or video it shows.
import { useStore } from 'zustand';
import { createStore } from 'zustand/vanilla';

/** Where the viewer gets the bytes from. */
export type MediaViewerSource =
  /** Decrypted (or other local) data; the viewer makes and releases its own address. */
  | { blob: Blob }
  /** An authenticated media address of the homeserver. */
  | { httpUrl: string }
  /** Loaded only when the viewer opens (an encrypted video). */
  | { load: (signal: AbortSignal) => Promise<Blob> };

export interface MediaViewerData {
  type: 'image' | 'video';
  source: MediaViewerSource;
  filename?: string;
  sender?: string;
  timestamp?: number;
}

interface ViewerState {
  data: MediaViewerData | null;
  /** Counts openings, so a viewer opened on top of another starts afresh. */
  seq: number;
}

export const mediaViewerStore = createStore<ViewerState>(() => ({ data: null, seq: 0 }));

export function openMediaViewer(data: MediaViewerData): void {
  mediaViewerStore.setState((s) => ({ data, seq: s.seq + 1 }));
}

export function closeMediaViewer(): void {
  mediaViewerStore.setState({ data: null });
}

export function useMediaViewerData(): MediaViewerData | null {
  return useStore(mediaViewerStore, (s) => s.data);
}

export function useMediaViewerSeq(): number {
  return useStore(mediaViewerStore, (s) => s.seq);
}
