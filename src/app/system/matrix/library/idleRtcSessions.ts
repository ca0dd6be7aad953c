// Stands in for the Matrix library's MatrixRTC session manager in the build
// (vite.config.ts points the library's client at this module). This client
// does not use it: conferences read and write the call membership state
// themselves (features/conference) and one-to-one calls go through the
// library's call handler, which is separate. The library's manager, started
// with the first sync, makes a session for every room — each with three
// listeners on the room and a logger the logging library keeps for good —
// and brings the whole MatrixRTC stack (membership, encryption and transport
// managers) into the messenger's code.
import { TypedEventEmitter } from 'matrix-js-sdk/lib/models/typed-event-emitter';

/** How long a call notification may ring at most, as the library has it (it bounds the lifetime of a declined call's notice). */
export const RTC_NOTIFICATION_MAX_LIFETIME_MS = 2 * 60 * 1000;

const NOT_BUILT = 'MatrixRTC sessions of the Matrix library are not part of this build';

/** A session manager that knows no sessions: starting and stopping do nothing. */
export class MatrixRTCSessionManager extends TypedEventEmitter<string, Record<string, never>> {
  // Same signature as the library's manager (its root logger and client).
  constructor(_logger?: unknown, _client?: unknown) {
    super();
  }

  start(): void {}

  stop(): void {}

  /** No room has an active session here. */
  getActiveRoomSession(_room: unknown): undefined {
    return undefined;
  }

  getRoomSession(_room: unknown): never {
    throw new Error(NOT_BUILT);
  }

  getRtcSlot(_room: unknown): never {
    throw new Error(NOT_BUILT);
  }

  isSlotClosed(_room: unknown): never {
    throw new Error(NOT_BUILT);
  }
}
