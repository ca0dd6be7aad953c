import { describe, expect, it } from 'vitest';
import type { NativeReleaseStamp } from '../../shared/platform';
import {
  checkDesktopAppUpdate,
  checkForAppUpdate,
  checkMobileAppUpdate,
  inspectDesktopAppUpdate,
  inspectMobileAppUpdate,
  type UpdateEnv,
} from './inspect';
import { createUpdateGate } from './updateGate';

const ENDPOINTS = {
  WINDOWS_DESKTOP_LATEST_URL: 'https://win.example/veyra/desktop/releases/latest.json',
  APPLE_MACOS_LATEST_URL: 'https://apple.example/veyra/macos/releases/latest.json',
  LINUX_DESKTOP_LATEST_URL: 'https://linux.example/veyra/appimage/releases/latest.json',
  APPLE_IOS_LATEST_URL: 'https://apple.example/veyra/ios/releases/latest.json',
  ANDROID_LATEST_URL: 'https://android.example/veyra/mobile/releases/latest.json',
};

interface FakeOptions {
  stamp?: NativeReleaseStamp | null;
  shell?: boolean;
  commands?: Record<string, (args?: Record<string, unknown>) => unknown>;
  feed?: (url: string, init?: RequestInit) => Response;
}

function fakeEnv({ stamp = null, shell = false, commands = {}, feed }: FakeOptions) {
  const calls: { command: string; args?: Record<string, unknown> }[] = [];
  const requests: { url: string; init?: RequestInit }[] = [];
  const navigated: string[] = [];
  const channels: ((message: unknown) => void)[] = [];
  const env: UpdateEnv = {
    stamp: async () => stamp,
    isShell: () => shell,
    async invoke<T>(command: string, args?: Record<string, unknown>) {
      calls.push({ command, args });
      const handler = commands[command];
      if (!handler) throw new Error(`command ${command} not allowed`);
      return (await handler(args)) as T;
    },
    channel: (onMessage) => {
      channels.push(onMessage);
      return `__CHANNEL__:${channels.length}`;
    },
    fetch: (async (input: RequestInfo | URL, init?: RequestInit) => {
      requests.push({ url: String(input), init });
      if (!feed) throw new Error('no network in this test');
      return feed(String(input), init);
    }) as typeof fetch,
    endpoints: ENDPOINTS,
    now: () => 1_700_000_000_000,
    navigate: (url) => void navigated.push(url),
  };
  return { env, calls, requests, navigated, channels };
}

const DESKTOP: NativeReleaseStamp = { version: '0.0.73', platform: 'linux', web: '0.0.90' };

const update = (version: string, rawJson: Record<string, unknown> = {}) => ({
  rid: 7,
  currentVersion: '0.0.73',
  version,
  date: '2025-01-02T03:04:05Z',
  body: 'Fixes and improvements.',
  rawJson,
});

describe('in a browser', () => {
  it('skips every check and makes no request', async () => {
    const fake = fakeEnv({});
    expect(await checkForAppUpdate(fake.env)).toEqual({ status: 'skipped' });
    expect((await inspectMobileAppUpdate(true, fake.env)).status).toBe('unsupported');
    expect(fake.calls).toEqual([]);
    expect(fake.requests).toEqual([]);
  });
});

describe('desktop update checks', () => {
  it('reports "current" when the updater has nothing newer', async () => {
    const fake = fakeEnv({ stamp: DESKTOP, shell: true, commands: { 'plugin:updater|check': () => null } });
    const inspect = await inspectDesktopAppUpdate(fake.env);
    expect(inspect).toMatchObject({ status: 'current', platform: 'desktop', localNative: '0.0.73', localWeb: '0.0.90', remoteNative: '0.0.73', install: null });
    expect(await checkForAppUpdate(fake.env)).toEqual({ status: 'current', local: '0.0.73' });
  });

  it.each(['0.0.73', '0.0.72', '0.0.73-rc.1', 'v0.0.73'])('never offers %s to a 0.0.73 build, whatever the updater says', async (version) => {
    const fake = fakeEnv({ stamp: DESKTOP, shell: true, commands: { 'plugin:updater|check': () => update(version) } });
    expect((await checkForAppUpdate(fake.env)).status).toBe('current');
  });

  it('offers a newer build and installs it through the updater, then restarts', async () => {
    const fake = fakeEnv({
      stamp: DESKTOP,
      shell: true,
      commands: {
        'plugin:updater|check': () => update('0.0.74', { url: 'https://cdn.example/Veyra_0.0.74.AppImage' }),
        'plugin:updater|download_and_install': () => {
          fake.channels[0]({ event: 'Started', data: { contentLength: 10 } });
          return null;
        },
        'plugin:process|restart': () => null,
      },
    });
    const inspect = await inspectDesktopAppUpdate(fake.env);
    expect(inspect).toMatchObject({
      status: 'available',
      remoteNative: '0.0.74',
      packageUrl: 'https://cdn.example/Veyra_0.0.74.AppImage',
      notes: 'Fixes and improvements.',
      pubDate: '2025-01-02T03:04:05Z',
      feedUrl: ENDPOINTS.LINUX_DESKTOP_LATEST_URL,
    });
    const events: unknown[] = [];
    await inspect.install!((message) => events.push(message));
    expect(fake.calls.map((c) => c.command)).toEqual(['plugin:updater|check', 'plugin:updater|download_and_install', 'plugin:process|restart']);
    expect(fake.calls[1].args).toEqual({ onEvent: '__CHANNEL__:1', rid: 7 });
    expect(events).toEqual([{ event: 'Started', data: { contentLength: 10 } }]);
  });

  it('does not restart when the download or its verification fails', async () => {
    const fake = fakeEnv({
      stamp: DESKTOP,
      shell: true,
      commands: {
        'plugin:updater|check': () => update('0.0.74'),
        'plugin:updater|download_and_install': () => {
          throw new Error('the signature does not match the package');
        },
        'plugin:process|restart': () => null,
      },
    });
    const result = await checkDesktopAppUpdate(fake.env);
    expect(result.status).toBe('available');
    if (result.status !== 'available') return;
    await expect(result.install()).rejects.toThrow('signature');
    expect(fake.calls.map((c) => c.command)).not.toContain('plugin:process|restart');
  });

  it('shows no installer address for a feed with only the platforms form', async () => {
    const rawJson = { version: '0.0.74', platforms: { 'linux-x86_64': { url: 'https://cdn.example/x', signature: 'c2ln' } } };
    const fake = fakeEnv({ stamp: DESKTOP, shell: true, commands: { 'plugin:updater|check': () => update('0.0.74', rawJson) } });
    expect((await inspectDesktopAppUpdate(fake.env)).packageUrl).toBeNull();
  });

  it.each([
    ['windows', ENDPOINTS.WINDOWS_DESKTOP_LATEST_URL],
    ['macos', ENDPOINTS.APPLE_MACOS_LATEST_URL],
    ['darwin', ENDPOINTS.APPLE_MACOS_LATEST_URL],
    ['linux', ENDPOINTS.LINUX_DESKTOP_LATEST_URL],
    ['desktop', ENDPOINTS.WINDOWS_DESKTOP_LATEST_URL],
  ])('a %s build shows the feed %s', async (platform, feedUrl) => {
    const fake = fakeEnv({ stamp: { ...DESKTOP, platform }, shell: true, commands: { 'plugin:updater|check': () => null } });
    expect((await inspectDesktopAppUpdate(fake.env)).feedUrl).toBe(feedUrl);
  });

  it('fails on a malformed answer and when the feed cannot be reached', async () => {
    const malformed = fakeEnv({ stamp: DESKTOP, shell: true, commands: { 'plugin:updater|check': () => ({ rid: 'x', version: 3 }) } });
    await expect(inspectDesktopAppUpdate(malformed.env)).rejects.toThrow('malformed');
    const unreachable = fakeEnv({
      stamp: DESKTOP,
      shell: true,
      commands: { 'plugin:updater|check': () => Promise.reject(new Error("Couldn't connect to server")) },
    });
    await expect(checkForAppUpdate(unreachable.env)).rejects.toThrow("Couldn't connect");
  });
});

describe('mobile update checks', () => {
  const ANDROID: NativeReleaseStamp = { version: '0.0.73', platform: 'android' };
  const IOS: NativeReleaseStamp = { version: '0.0.73', platform: 'ios' };
  const json = (body: unknown) => new Response(JSON.stringify(body), { status: 200, headers: { 'content-type': 'application/json' } });

  it('reads the Android feed (forced: no cache) and opens the APK through the opener', async () => {
    const fake = fakeEnv({
      stamp: ANDROID,
      commands: { 'plugin:opener|open_url': () => null },
      feed: () => json({ version: '0.0.74', notes: 'n', platforms: { 'android-universal': { url: 'https://cdn.example/veyra.apk' } } }),
    });
    const inspect = await inspectMobileAppUpdate(true, fake.env);
    expect(inspect).toMatchObject({ status: 'available', platform: 'android', remoteNative: '0.0.74', packageUrl: 'https://cdn.example/veyra.apk' });
    const request = fake.requests[0];
    expect(new URL(request.url).searchParams.get('t')).toBe('1700000000000');
    expect(request.init?.headers).toEqual({ 'Cache-Control': 'no-cache', Pragma: 'no-cache' });
    await inspect.install!();
    expect(fake.calls).toEqual([{ command: 'plugin:opener|open_url', args: { url: 'https://cdn.example/veyra.apk' } }]);
  });

  it('asks iOS to install through its manifest, navigating when the opener fails', async () => {
    const fake = fakeEnv({
      stamp: IOS,
      feed: () => json({ version: '0.0.74', platforms: { 'ios-aarch64': { manifest: 'https://cdn.example/a b.plist' } } }),
    });
    const result = await checkMobileAppUpdate(false, fake.env);
    expect(result.status).toBe('available');
    expect(new URL(fake.requests[0].url).searchParams.has('t')).toBe(false);
    if (result.status === 'available') await result.install();
    expect(fake.navigated).toEqual(['itms-services://?action=download-manifest&url=https%3A%2F%2Fcdn.example%2Fa%20b.plist']);
  });

  it.each([
    [IOS, { version: '0.0.74', platforms: {} }, 'iOS latest.json is missing version or manifest'],
    [ANDROID, { platforms: { 'android-universal': { url: 'https://x' } } }, 'Android latest.json is missing version or APK url'],
    [ANDROID, 'not json at all', 'Android latest.json is missing version or APK url'],
  ])('names what a feed lacks', async (stamp, body, message) => {
    const fake = fakeEnv({ stamp, feed: () => json(body) });
    await expect(inspectMobileAppUpdate(false, fake.env)).rejects.toThrow(message);
  });

  it('skips without a stamp', async () => {
    const fake = fakeEnv({ stamp: null });
    expect(await checkMobileAppUpdate(true, fake.env)).toEqual({ status: 'skipped' });
    expect(fake.requests).toEqual([]);
  });
});

describe('the update gate', () => {
  function deferred() {
    let resolve!: () => void;
    let reject!: (error: unknown) => void;
    const promise = new Promise<void>((res, rej) => {
      resolve = res;
      reject = rej;
    });
    return { promise, resolve, reject };
  }

  it('keeps an available update, drops it when current, and ignores failed checks', async () => {
    const answers: (() => Promise<unknown>)[] = [
      async () => ({ status: 'available', local: '0.0.73', remote: '0.0.74', install: async () => undefined }),
      async () => {
        throw new Error('offline');
      },
      async () => ({ status: 'current', local: '0.0.73' }),
    ];
    const gate = createUpdateGate(() => answers.shift()!() as never);
    await gate.check();
    expect(gate.store.getState().pending?.remote).toBe('0.0.74');
    expect(await gate.check()).toBe('failed');
    expect(gate.store.getState().pending?.remote).toBe('0.0.74');
    await gate.check();
    expect(gate.store.getState().pending).toBeNull();
  });

  it('installs once however often it is pressed, and is usable again after a refused package', async () => {
    const run = deferred();
    let installs = 0;
    const gate = createUpdateGate(async () => ({
      status: 'available',
      local: '0.0.73',
      remote: '0.0.74',
      install: () => {
        installs += 1;
        return run.promise;
      },
    }));
    await gate.check();
    const first = gate.install();
    const second = gate.install();
    expect(gate.store.getState().busy).toBe(true);
    run.reject(new Error('the signature of the update package does not match'));
    await Promise.all([first, second]);
    expect(installs).toBe(1);
    expect(gate.store.getState()).toMatchObject({ busy: false, error: 'the signature of the update package does not match' });
    expect(gate.store.getState().pending).not.toBeNull();
  });

  it('lets a newer check win over an older one that finishes late', async () => {
    const slow = deferred();
    const answers = [
      () => slow.promise.then(() => ({ status: 'available', local: '0.0.73', remote: '0.0.74', install: async () => undefined })),
      async () => ({ status: 'current', local: '0.0.73' }),
    ];
    const gate = createUpdateGate(() => answers.shift()!() as never);
    const older = gate.check();
    await gate.check();
    slow.resolve();
    await older;
    expect(gate.store.getState().pending).toBeNull();
  });
});
