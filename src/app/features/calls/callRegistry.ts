// Live call objects of the client library by call id, so that the media view
// reaches a call's streams while the provider store only holds snapshots.
import type { MatrixCall } from 'matrix-js-sdk/lib/webrtc/call';

const calls = new Map<string, MatrixCall>();

export const callRegistry = {
  set: (callId: string, call: MatrixCall) => void calls.set(callId, call),
  get: (callId: string): MatrixCall | undefined => calls.get(callId),
  delete: (callId: string) => void calls.delete(callId),
  all: (): MatrixCall[] => [...calls.values()],
};
