export const ROOT: string;
export const VENV: string;
export const SERVER_NAME: string;
export interface StartedHomeserver {
  url: string;
  port: number;
  dataDir: string;
  logFile: string;
  configFile: string;
  sharedSecret: string;
  serverName: string;
  pid: number;
  stop(): Promise<void>;
}
export function defaultRateLimits(): Record<string, unknown>;
export function portIsFree(port: number): Promise<boolean>;
export function freePort(): Promise<number>;
export function startHomeserver(opts?: {
  port?: number;
  dataDir?: string;
  fresh?: boolean;
  rateLimits?: Record<string, unknown>;
  extraConfig?: Record<string, unknown>;
  detached?: boolean;
  timeoutMs?: number;
}): Promise<StartedHomeserver>;
export function stopHomeserver(dataDir?: string): Promise<boolean>;
export function registerUser(
  hs: { url: string; sharedSecret: string },
  opts: { username: string; password: string; admin?: boolean; displayname?: string },
): Promise<{ userId: string; accessToken: string; deviceId: string; username: string; password: string }>;
export function handleFor(dataDir?: string): { url: string; sharedSecret: string; dataDir: string; serverName: string; logFile: string };
export function tail(file: string, lines?: number): string;
export function ensureInstalled(): void;
