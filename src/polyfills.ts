// Globals some libraries expect from Node. The start page already sets
// `global` and `process`; the byte buffer is installed here.
import { Buffer } from 'buffer';

export function installPolyfills(target: Record<string, unknown> = globalThis as unknown as Record<string, unknown>): void {
  if (typeof target.Buffer === 'undefined') target.Buffer = Buffer;
}
