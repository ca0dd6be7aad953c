import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { RTC_NOTIFICATION_MAX_LIFETIME_MS as LIBRARY_LIFETIME } from 'matrix-js-sdk/lib/matrixrtc/types';
import { describe, expect, it } from 'vitest';
import * as standIn from './idleRtcSessions';

// The build points these imports of the library's client at the stand-in.
const REPLACED = ['./matrixrtc/MatrixRTCSessionManager.js', './matrixrtc/types.js'];

function clientImportsFromMatrixRtc(): { from: string; names: string[] }[] {
  const clientPath = createRequire(import.meta.url).resolve('matrix-js-sdk/lib/client.js');
  const source = readFileSync(clientPath, 'utf8');
  return [...source.matchAll(/^import\s*\{([^}]*)\}\s*from\s*"(\.\/matrixrtc\/[^"]+)";/gm)].map((m) => ({
    from: m[2],
    names: m[1].split(',').map((n) => n.trim().split(/\s+as\s+/)[0]).filter(Boolean),
  }));
}

describe('the idle stand-in for the library RTC session manager', () => {
  it('gives the library client every name it imports from MatrixRTC, from the modules the build replaces', () => {
    const imports = clientImportsFromMatrixRtc();
    expect(imports.map((i) => i.from).sort()).toEqual([...REPLACED].sort());
    for (const name of imports.flatMap((i) => i.names)) expect(standIn, name).toHaveProperty(name);
    expect(standIn.RTC_NOTIFICATION_MAX_LIFETIME_MS).toBe(LIBRARY_LIFETIME);
  });

  it('knows no sessions: starting and stopping do nothing, and asking for a session says why it fails', () => {
    const manager = new standIn.MatrixRTCSessionManager({}, {});
    manager.start();
    manager.stop();
    expect(manager.getActiveRoomSession({ roomId: '!a:hs' })).toBeUndefined();
    expect(() => manager.getRoomSession({ roomId: '!a:hs' })).toThrow(/not part of this build/);
  });
});
