import type { StartedHomeserver } from './homeserver.mjs';
export interface LargeAccountUser {
  userId: string;
  username: string;
  password: string;
}
export function largeAccountHomeserver(opts?: { rooms?: number; dataDir?: string; onProgress?: (rooms: number) => void }): Promise<{
  hs: StartedHomeserver;
  rooms: number;
  eventsPerRoom: number;
  user: LargeAccountUser;
  peer: LargeAccountUser;
  seededNow: boolean;
  seedSeconds: number;
}>;
