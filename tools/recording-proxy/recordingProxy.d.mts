export interface ProxyRecord {
  method: string;
  path: string;
  /** The answer's status; -1 when the connection was dropped (a 'down' fault). */
  status: number;
  /** When the proxy received the request (ms since the epoch). */
  at: number;
  body?: unknown;
  response?: unknown;
  /** The fault injected into this request, if any. */
  fault?: string;
}

export type Fault =
  | { mode: 'none' }
  | { mode: 'down'; match?: RegExp }
  | { mode: 'status'; status: number; retryAfterMs?: number; match?: RegExp }
  | { mode: 'latency'; ms: number; match?: RegExp };

export interface RecordingProxy {
  url: string;
  records: ProxyRecord[];
  setFault(fault: Fault): void;
  clearFault(): void;
  close(): Promise<void>;
}

export function faultApplies(fault: Fault, path: string): boolean;
export function faultAnswer(fault: Extract<Fault, { mode: 'status' }>): { status: number; headers: Record<string, string>; body: string };
export function startRecordingProxy(options: { target: string; recordBodies?: (path: string) => boolean; port?: number }): Promise<RecordingProxy>;
