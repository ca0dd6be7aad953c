export interface CapturedMail {
  from: string;
  to: string[];
  headers: Record<string, string>;
  subject: string;
  text: string;
  html: string;
  links: string[];
  raw: string;
  receivedAt: number;
}

export interface SmtpSink {
  host: string;
  port: number;
  messages: CapturedMail[];
  clear(): void;
  waitForMail(match?: (mail: CapturedMail) => boolean, opts?: { timeoutMs?: number }): Promise<CapturedMail>;
  stop(): Promise<void>;
}

export function startSmtpSink(opts?: { port?: number; host?: string; hostname?: string }): Promise<SmtpSink>;
export function parseMail(raw: string, envelope?: { from: string; to: string[] }): CapturedMail;
export function mimeParts(raw: string): Array<{ type: string; text: string }>;
export function parseHeaders(block: string): Record<string, string>;
export function decodeHeaderWords(value: string | undefined): string;
export function extractLinks(text: string): string[];
