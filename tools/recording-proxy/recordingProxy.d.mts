export interface ProxyRecord {
  method: string;
  path: string;
  status: number;
  /** When the proxy received the request (ms since the epoch). */
  at: number;
  body?: unknown;
  response?: unknown;
}

export interface RecordingProxy {
  url: string;
  records: ProxyRecord[];
  close(): Promise<void>;
}

export function startRecordingProxy(options: { target: string; recordBodies?: (path: string) => boolean }): Promise<RecordingProxy>;
