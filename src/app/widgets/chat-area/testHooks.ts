// Test-only hooks of the chat area, present only in builds made with
// VEYRA_TEST_HOOKS=1 (the browser tests): open a room the way selecting it
// in the chat list does (null closes the room).
import { navigationStore } from '../../system/state/navigation';

export interface ChatAreaTestHooks {
  openRoom(roomId: string | null): void;
}

export function installChatAreaTestHooks(): void {
  const hooks: ChatAreaTestHooks = { openRoom: (roomId) => navigationStore.getState().selectRoom(roomId) };
  const target = window as unknown as { __veyraTest?: Record<string, unknown> };
  target.__veyraTest = Object.assign(target.__veyraTest ?? {}, { chatArea: hooks });
}
