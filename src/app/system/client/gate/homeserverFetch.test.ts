import { describe, expect, it } from 'vitest';
import { createHomeserverFetch, isHomeserverUrl, type FetchFn } from './homeserverFetch';
import { RateLimitGate } from './rateLimitGate';
import { flushMicrotasks, ManualClock } from './testClock';

const BASE = 'https://hs.example';

function json(status: number, body: unknown, headers: Record<string, string> = {}): Response {
  return new Response(JSON.stringify(body), { status, headers: { 'content-type': 'application/json', ...headers } });
}

/** A fetch that answers from a script and records when each request went out. */
function scriptedFetch(clock: ManualClock, answer: (url: string) => Response | Promise<Response>) {
  const sent: { url: string; at: number }[] = [];
  const fetchFn: FetchFn = async (input) => {
    const url = typeof input === 'string' ? input : input instanceof URL ? input.href : input.url;
    sent.push({ url, at: clock.now() });
    return answer(url);
  };
  return { fetchFn, sent };
}

function setup(answer: (url: string) => Response | Promise<Response> = () => json(200, {})) {
  const clock = new ManualClock();
  const gate = new RateLimitGate(clock);
  const { fetchFn, sent } = scriptedFetch(clock, answer);
  const gated = createHomeserverFetch(`${BASE}/`, { gate, fetchFn });
  return { clock, gate, gated, sent };
}

describe('rate-limit gate: wait after a 429', () => {
  it.each([
    { name: 'retry_after_ms above the maximum is clamped to 120 s', body: { retry_after_ms: 300000 }, headers: {}, wait: 120000 },
    { name: 'retry_after_ms below the minimum is raised to 1 s', body: { retry_after_ms: 200 }, headers: {}, wait: 1000 },
    { name: 'retry_after_ms within range is used as is', body: { retry_after_ms: 7000 }, headers: {}, wait: 7000 },
    { name: 'retry_after_ms 0 falls back to the header', body: { retry_after_ms: 0 }, headers: { 'Retry-After': '3' }, wait: 3000 },
    { name: 'a non-numeric retry_after_ms falls back to the header', body: { retry_after_ms: '9000' }, headers: { 'Retry-After': '2.5' }, wait: 2500 },
    { name: 'a date in Retry-After falls back to the default', body: {}, headers: { 'Retry-After': 'Wed, 21 Oct 2015 07:28:00 GMT' }, wait: 5000 },
    { name: 'Retry-After 0 falls back to the default', body: {}, headers: { 'Retry-After': '0' }, wait: 5000 },
    { name: 'no hints at all use the default', body: {}, headers: {}, wait: 5000 },
  ] as { name: string; body: object; headers: Record<string, string>; wait: number }[])('$name', async ({ body, headers, wait }) => {
    const { clock, gate, gated } = setup(() => json(429, body, headers));
    await gated(`${BASE}/_matrix/client/v3/sync`);
    expect(gate.state.rateLimitedUntil - clock.now()).toBe(wait);
  });

  it('a body that is not JSON uses the Retry-After header', async () => {
    const { clock, gate, gated } = setup(() => new Response('Too Many Requests', { status: 429, headers: { 'Retry-After': '4' } }));
    await gated(`${BASE}/_matrix/client/v3/sync`);
    expect(gate.state.rateLimitedUntil - clock.now()).toBe(4000);
  });

  it('hintless 429s in a row wait 5, 10, 20 s and a success in between starts over', async () => {
    let status = 429;
    const { clock, gate, gated } = setup(() => json(status, {}));
    const waits: number[] = [];
    const call = async () => {
      const p = gated(`${BASE}/_matrix/client/v3/pushrules/`);
      await clock.advance(Math.max(0, gate.state.rateLimitedUntil - clock.now()));
      await p;
      waits.push(gate.state.rateLimitedUntil - clock.now());
    };
    await call();
    await call();
    await call();
    status = 200;
    await call();
    status = 429;
    await call();
    expect(waits).toEqual([5000, 10000, 20000, 0, 5000]);
  });

  it('the default wait keeps doubling to its cap and is clamped to 120 s', async () => {
    const { clock, gate, gated } = setup(() => json(429, {}));
    const waits: number[] = [];
    for (let i = 0; i < 7; i++) {
      const p = gated(`${BASE}/x`);
      await clock.advance(Math.max(0, gate.state.rateLimitedUntil - clock.now()));
      await p;
      waits.push(gate.state.rateLimitedUntil - clock.now());
    }
    expect(waits).toEqual([5000, 10000, 20000, 40000, 80000, 120000, 120000]);
  });
});

describe('rate-limit gate: holding requests', () => {
  it('holds homeserver requests until the window has passed and returns the 429 unchanged', async () => {
    let first = true;
    const { clock, gated, sent } = setup(() => {
      if (first) {
        first = false;
        return json(429, { errcode: 'M_LIMIT_EXCEEDED', retry_after_ms: 3000 });
      }
      return json(200, {});
    });
    const limited = await gated(`${BASE}/_matrix/client/v3/rooms/!r:hs/send/m.room.message/1`);
    expect(limited.status).toBe(429);
    expect(await limited.json()).toEqual({ errcode: 'M_LIMIT_EXCEEDED', retry_after_ms: 3000 });

    const start = clock.now();
    let done = false;
    const next = gated(`${BASE}/_matrix/client/v3/sync`).then(() => (done = true));
    await clock.advance(2999);
    expect(done).toBe(false);
    expect(sent).toHaveLength(1);
    await clock.advance(1);
    await next;
    expect(sent[1].at).toBe(start + 3000);
  });

  it('never holds or observes requests to other hosts', async () => {
    const { clock, gate, gated, sent } = setup((url) => (url.startsWith(BASE + '/') ? json(429, { retry_after_ms: 60000 }) : json(429, { retry_after_ms: 90000 })));
    await gated(`${BASE}/_matrix/client/v3/sync`);
    const until = gate.state.rateLimitedUntil;

    // Another origin, and one that merely shares the base as a prefix.
    for (const url of ['https://media.other.example/file', 'https://hs.example.org/_matrix/client/v3/sync']) {
      const res = await gated(url);
      expect(res.status).toBe(429);
    }
    expect(sent.map((s) => s.at)).toEqual([clock.now(), clock.now(), clock.now()]);
    expect(gate.state.rateLimitedUntil).toBe(until);
    expect(gate.state.consecutiveRateLimits).toBe(1);
  });

  it('a request waiting in an open window also waits out a window extended meanwhile', async () => {
    let releaseSlow!: (r: Response) => void;
    const slow = new Promise<Response>((resolve) => (releaseSlow = resolve));
    const { clock, gated, sent } = setup((url) => {
      if (url.endsWith('/slow')) return slow;
      if (url.endsWith('/first')) return json(429, { retry_after_ms: 10000 });
      return json(200, {});
    });
    const t0 = clock.now();
    const inFlight = gated(`${BASE}/slow`); // went out before any window was open
    await gated(`${BASE}/first`); // opens a window until t0 + 10 s

    let waitingDone = false;
    const waiting = gated(`${BASE}/waiting`).then(() => (waitingDone = true));
    await clock.advance(5000);
    releaseSlow(json(429, { retry_after_ms: 30000 })); // extends the window to t0 + 35 s
    await inFlight;

    await clock.advance(5000); // the original end passes
    expect(waitingDone).toBe(false);
    await clock.advance(25000);
    await waiting;
    expect(sent.find((s) => s.url.endsWith('/waiting'))?.at).toBe(t0 + 35000);
  });

  it('a request aborted while held rejects without being sent', async () => {
    const { gated, sent } = setup(() => json(429, { retry_after_ms: 5000 }));
    await gated(`${BASE}/a`);
    const controller = new AbortController();
    const held = gated(`${BASE}/b`, { signal: controller.signal });
    controller.abort();
    await expect(held).rejects.toMatchObject({ name: 'AbortError' });
    expect(sent).toHaveLength(1);
  });
});

describe('isHomeserverUrl', () => {
  it.each([
    ['https://hs.example', true],
    ['https://hs.example/_matrix/client/v3/sync', true],
    ['https://hs.example?x=1', true],
    ['https://hs.example.org/_matrix', false],
    ['https://hs.examplefoo', false],
    ['http://hs.example/_matrix', false],
  ])('%s → %s', (url, expected) => {
    expect(isHomeserverUrl(url, 'https://hs.example')).toBe(expected);
  });
});
