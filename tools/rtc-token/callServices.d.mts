export interface CallServices {
  turn: { port: number; secret: string; uris: string[]; logFile: string; stop(): Promise<void> };
  livekit: { url: string; httpUrl: string; apiKey: string; apiSecret: string; logFile: string; stop(): Promise<void> };
  token: { url: string; port: number; requests: Array<{ ok: boolean; reason?: string; userId?: string; room?: string }>; setHomeserverUrl(url: string): void; setAdminToken(token: string): void; close(): Promise<void> };
  synapseConfig: Record<string, unknown>;
  setHomeserverUrl(url: string): void;
  attachHomeserver(hs: { url: string; sharedSecret: string }): Promise<void>;
  stop(): Promise<void>;
}

export function startCallServices(options?: {
  dataDir?: string;
  serverName?: string;
  homeserverUrl?: string | null;
  ports?: { turn?: number; livekit?: number; livekitUdp?: number; livekitTcp?: number; token?: number; relay?: [number, number] };
  log?: (line: string) => void;
}): Promise<CallServices>;
