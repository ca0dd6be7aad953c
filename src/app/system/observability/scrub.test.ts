import { describe, expect, it } from 'vitest';
import { hashId } from './hashId';
import { REDACTED, scrub, scrubBreadcrumb, scrubReport, scrubUrl } from './scrub';

describe('hashId', () => {
  it.each([
    ['abc', 'hm:375fut'],
    ['', ''],
  ])('%j → %j', (value, hash) => {
    expect(hashId(value)).toBe(hash);
  });

  it('is stable and tells identifiers apart', () => {
    expect(hashId('@alice:example.org')).toBe(hashId('@alice:example.org'));
    expect(hashId('@alice:example.org')).not.toBe(hashId('@alicf:example.org'));
    expect(hashId('@alice:example.org')).toMatch(/^hm:[0-9a-z]+$/);
  });
});

describe('scrub', () => {
  it('redacts secrets in a request report and hashes Matrix identifiers anywhere', () => {
    const report = {
      request: {
        url: 'https://hs.example/_matrix/client/v3/sync?access_token=syt_secret&since=s12',
        headers: { Authorization: 'Bearer syt_secret', 'Content-Type': 'application/json' },
      },
      extra: { note: 'Bearer abc', userId: '@alice:hs.example', room_id: 'not-an-id', members: ['@bob:hs.example', 'plain'] },
      content: { body: 'hello', formatted_body: '<b>hi</b>', msgtype: 'm.text' },
      message: '!room:hs.example',
    };
    expect(scrub(report)).toEqual({
      request: {
        url: `https://hs.example/_matrix/client/v3/sync?access_token=${REDACTED}&since=s12`,
        headers: { Authorization: REDACTED, 'Content-Type': 'application/json' },
      },
      extra: { note: REDACTED, userId: hashId('@alice:hs.example'), room_id: hashId('not-an-id'), members: [hashId('@bob:hs.example'), 'plain'] },
      content: { body: REDACTED, formatted_body: REDACTED, msgtype: 'm.text' },
      message: hashId('!room:hs.example'),
    });
    // The input is left as it was.
    expect(report.request.headers.Authorization).toBe('Bearer syt_secret');
  });

  it.each([
    ['https://h/x?page=2&access_token=t', `https://h/x?page=2&access_token=${REDACTED}`],
    ['https://h/x?TOKEN=a&password=b#frag', `https://h/x?TOKEN=${REDACTED}&password=${REDACTED}#frag`],
    ['//h/x?refresh_token=r', `//h/x?refresh_token=${REDACTED}`],
    ['https://h/x?page=2', 'https://h/x?page=2'],
    ['https://h/x', 'https://h/x'],
  ])('scrubUrl(%s)', (url, clean) => {
    expect(scrubUrl(url)).toBe(clean);
  });

  it('cuts values nested deeper than 8 levels', () => {
    type Nested = { level: number; child?: Nested };
    let value: Nested = { level: 9 };
    for (let level = 8; level >= 0; level--) value = { level, child: value };
    let cursor: unknown = scrub(value);
    for (let level = 0; level < 7; level++) cursor = (cursor as Nested).child;
    expect((cursor as Nested).level).toBe(7);
    // The object at depth 8 is kept; everything below it is cut.
    const atEight = (cursor as Nested).child as unknown as Record<string, unknown>;
    expect(typeof atEight).toBe('object');
    expect(atEight.child).toBe(REDACTED);
  });

  it('stops after 500 values and breaks cycles', () => {
    const many = scrub(Array.from({ length: 600 }, (_, i) => i));
    expect(many[498]).toBe(498);
    expect(many[499]).toBe(REDACTED); // the list itself is the first value visited
    const cyclic: Record<string, unknown> = { name: 'loop' };
    cyclic.self = cyclic;
    expect(scrub(cyclic)).toEqual({ name: 'loop', self: REDACTED });
  });

  it('drops input, click and console breadcrumbs and scrubs the rest', () => {
    expect(scrubBreadcrumb({ category: 'ui.click', message: 'button' })).toBeNull();
    expect(scrubBreadcrumb({ category: 'ui.input' })).toBeNull();
    expect(scrubBreadcrumb({ category: 'console', message: 'x' })).toBeNull();
    expect(scrubBreadcrumb({ category: 'fetch', data: { url: 'https://h/m?page=3&access_token=abc' } })).toEqual({
      category: 'fetch',
      data: { url: `https://h/m?page=3&access_token=${REDACTED}` },
    });
  });

  it('removes the user from a report, keeping only the hashed correlation id', () => {
    const clean = scrubReport({ user: { id: hashId('@a:b'), ip_address: '1.2.3.4' }, tags: { area: 'sync' } });
    expect(clean).toEqual({ tags: { area: 'sync', correlation_id: hashId('@a:b') } });
    // A plain ID is hashed by the scrubber before it is kept; anything else is dropped.
    expect(scrubReport({ user: { id: '@a:b' } })).toEqual({ tags: { correlation_id: hashId('@a:b') } });
    expect(scrubReport({ user: { id: 'alice', email: 'a@b.c' } })).toEqual({});
  });
});
