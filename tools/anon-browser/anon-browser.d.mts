export interface AnonBrowserOptions {
  port?: number;
  host?: string;
  /** Asked who a bearer token belongs to (whoami); without it any non-empty token passes. */
  homeserverUrl?: string | null;
  /** Enables the loopback control API ("x-control-token"). */
  controlToken?: string | null;
  countries?: string[];
  fps?: number;
  /** Size of the streamed images relative to the session's viewport. */
  frameScale?: number;
  /** Images repeat every `cycle` frames and are encoded once (0: every frame is drawn afresh). */
  cycle?: number;
  quality?: number;
  /** A fixed image size instead of the viewport scaled by `frameScale`. */
  frameWidth?: number;
  frameHeight?: number;
  /** Grain over the page, so the images weigh what real pages do. */
  detail?: boolean;
}

export interface AnonBrowserEvent {
  seq: number;
  at: number;
  kind: 'create' | 'delete' | 'input' | 'garbage' | 'stream-open';
  sessionId: string;
  userId: string;
  country?: string;
  requestedCountry?: string;
  url?: string;
  width?: number;
  height?: number;
  status?: number;
  message?: Record<string, unknown>;
}

export interface AnonBrowser {
  url: string;
  events: AnonBrowserEvent[];
  close(): Promise<void>;
}

export const DEFAULT_COUNTRIES: string[];
export const DEFAULT_VIEWPORT: { width: number; height: number };
export function startAnonBrowser(options?: AnonBrowserOptions): Promise<AnonBrowser>;
