import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import {
  checkServerToAdd,
  directoryQuery,
  directoryServers,
  mergeDirectoryPage,
  parseCustomServers,
  parseDirectoryAnswer,
  peekFailureKind,
} from './rules';

describe('directory servers', () => {
  it('lists the own server, the defaults and the custom ones once each', () => {
    expect(directoryServers('Hs.Example', ['hs.example', 'matrix.org'], ['matrix.org', 'other.example'])).toEqual([
      { name: 'hs.example', home: true, custom: false },
      { name: 'matrix.org', home: false, custom: false },
      { name: 'other.example', home: false, custom: true },
    ]);
  });

  it.each([
    { raw: '["Other.Example", "other.example", 5, "bad name", "host:8448"]', servers: ['other.example', 'host:8448'] },
    { raw: '{"a":1}', servers: [] },
    { raw: 'not json', servers: [] },
    { raw: null, servers: [] },
  ])('stored $raw reads as $servers', ({ raw, servers }) => {
    expect(parseCustomServers(raw)).toEqual(servers);
  });

  it.each([
    { input: '   ', result: { kind: 'drop' } },
    { input: 'MATRIX.org', result: { kind: 'drop' } },
    { input: 'evil.example/../x', result: { kind: 'drop' } },
    { input: ' New.Example ', result: { kind: 'try', name: 'new.example' } },
  ])('adding "$input"', ({ input, result }) => {
    expect(checkServerToAdd(input, directoryServers('hs.example', ['matrix.org'], []))).toEqual(result);
  });
});

describe('directory query and answers', () => {
  it.each([
    { text: '', server: 'hs.example', query: { limit: 30 } },
    { text: '  rust ', server: 'hs.example', query: { limit: 30, filter: { generic_search_term: 'rust' } } },
    { text: '', server: 'matrix.org', query: { limit: 30, server: 'matrix.org' } },
  ])('"$text" on $server', ({ text, server, query }) => {
    expect(directoryQuery(text, server, 'hs.example')).toEqual(query);
  });

  it('drops spaces and rooms marked NSFW in name or topic, and keeps the next page token', () => {
    const page = parseDirectoryAnswer({
      chunk: [
        { room_id: '!a:hs', name: 'Rust', num_joined_members: 12, world_readable: true, avatar_url: 'mxc://hs/a' },
        { room_id: '!space:hs', name: 'A space', room_type: 'm.space' },
        { room_id: '!n:hs', name: 'Cats', topic: 'strictly nSfW pictures' },
        { room_id: '!m:hs', name: 'NSFW lounge' },
        { room_id: '!b:hs', canonical_alias: '#b:hs', avatar_url: 'https://elsewhere.example/x.png' },
        { name: 'no id' },
      ],
      next_batch: 'token',
    });
    expect(page.entries.map((e) => e.roomId)).toEqual(['!a:hs', '!b:hs']);
    expect(page.entries[1]).toMatchObject({ avatarUrl: undefined, members: 0, worldReadable: false });
    expect(page.nextBatch).toBe('token');
    expect(parseDirectoryAnswer({}).entries).toEqual([]);
  });

  it('appends a next page and replaces on a first page', () => {
    const a = { roomId: '!a', members: 1, worldReadable: false };
    const b = { roomId: '!b', members: 1, worldReadable: false };
    expect(mergeDirectoryPage([a], { entries: [a, b] }, true).map((e) => e.roomId)).toEqual(['!a', '!b']);
    expect(mergeDirectoryPage([a], { entries: [b] }, false).map((e) => e.roomId)).toEqual(['!b']);
  });

  it('never throws on what another server answers', () => {
    fc.assert(
      fc.property(fc.oneof(fc.anything(), fc.record({ chunk: fc.array(fc.oneof(fc.anything(), fc.record({ room_id: fc.string(), name: fc.anything(), topic: fc.anything(), num_joined_members: fc.anything(), room_type: fc.anything() }))) })), (raw) => {
        const page = parseDirectoryAnswer(raw);
        for (const entry of page.entries) {
          expect(entry.roomId.startsWith('!')).toBe(true);
          expect(Number.isInteger(entry.members)).toBe(true);
        }
      }),
      { numRuns: 200 },
    );
  });

  it.each([
    [{ errcode: 'M_GUEST_ACCESS_FORBIDDEN' }, 'refused'],
    [{ data: { errcode: 'M_FORBIDDEN' } }, 'refused'],
    [new Error('offline'), 'failed'],
  ])('a peek failing with %o is %s', (error, kind) => {
    expect(peekFailureKind(error)).toBe(kind);
  });
});
