import { describe, expect, it } from 'vitest';
import { getMentionPill, parsePermalink, testMatrixTo, type PillLookup } from './permalinks';

const HOSTS = ['link.veyra.chat', 'matrix.to'];

describe('parsePermalink', () => {
  it.each([
    ['https://matrix.to/#/@alice:example.org', { kind: 'user', userId: '@alice:example.org' }],
    ['https://link.veyra.chat/@alice:example.org/', { kind: 'user', userId: '@alice:example.org' }],
    ['https://matrix.to/#/%40alice%3Aexample.org', { kind: 'user', userId: '@alice:example.org' }],
    ['https://matrix.to/#/#room:example.org', { kind: 'room', roomIdOrAlias: '#room:example.org', viaServers: [] }],
    ['https://link.veyra.chat/#room:example.org', { kind: 'room', roomIdOrAlias: '#room:example.org', viaServers: [] }],
    [
      'https://matrix.to/#/!abc:example.org?via=example.org&via=other.org&via=',
      { kind: 'room', roomIdOrAlias: '!abc:example.org', viaServers: ['example.org', 'other.org'] },
    ],
    [
      'http://link.veyra.chat/!abc:example.org/$ev1?via=s.org',
      { kind: 'event', roomIdOrAlias: '!abc:example.org', eventId: '$ev1', viaServers: ['s.org'] },
    ],
    ['https://link.veyra.chat/%21abc%3Aexample.org/%24ev1', { kind: 'event', roomIdOrAlias: '!abc:example.org', eventId: '$ev1', viaServers: [] }],
    ['HTTPS://MATRIX.TO/#/@a:b', { kind: 'user', userId: '@a:b' }],
    ['https://matrix.to/#/@alice:example.org?x=1', undefined],
    ['https://matrix.to/#/@alice', undefined],
    ['https://matrix.to/#/!abc:x/notevent', undefined],
    ['https://evil.example/#/@alice:example.org', undefined],
    ['https://matrix.tools/#/@alice:example.org', undefined],
    ['https://matrix.to/#/%E0%A4%A', undefined],
  ])('%s', (href, expected) => {
    expect(parsePermalink(href, HOSTS)).toEqual(expected);
  });

  it.each([
    ['https://matrix.to/#/anything', true],
    ['https://link.veyra.chat', true],
    ['https://matrix.tools/x', false],
    ['ftp://matrix.to/x', false],
  ])('testMatrixTo %s', (href, ok) => {
    expect(testMatrixTo(href, HOSTS)).toBe(ok);
  });
});

describe('getMentionPill', () => {
  const lookup: PillLookup = {
    myUserId: '@me:x',
    currentRoomId: '!here:x',
    getMemberRawDisplayName: (id) => ({ '@bob:x': 'Bobby', '@raw:x': '@raw:x' } as Record<string, string>)[id],
    resolveRoomId: (idOrAlias) => ({ '#here:x': '!here:x', '!here:x': '!here:x', '!known:x': '!known:x' } as Record<string, string>)[idOrAlias],
    getRoomName: (id) => ({ '!here:x': 'Here', '!known:x': 'Known' } as Record<string, string>)[id],
  };
  const pill = (href: string, linkText: string | null = null) => {
    const p = getMentionPill(href, linkText, lookup, HOSTS);
    return p && { text: p.text, highlighted: p.highlighted };
  };

  it.each([
    ['user with a name', 'https://matrix.to/#/@bob:x', null, { text: '@Bobby', highlighted: false }],
    ['user named by id', 'https://matrix.to/#/@raw:x', null, { text: '@raw', highlighted: false }],
    ['current user', 'https://matrix.to/#/@me:x', 'ignored', { text: '@me', highlighted: true }],
    ['room with link text', 'https://matrix.to/#/!known:x', 'our room', { text: 'our room', highlighted: false }],
    ['known room', 'https://matrix.to/#/!known:x', null, { text: '#Known', highlighted: false }],
    ['current room by alias', 'https://matrix.to/#/#here:x', null, { text: '#Here', highlighted: true }],
    ['unknown room', 'https://matrix.to/#/#far:y', null, { text: '#far:y', highlighted: false }],
    ['event in known room', 'https://matrix.to/#/!known:x/$e', null, { text: { key: 'message.permalink_event', values: { room: '#Known' } }, highlighted: false }],
    ['event in unknown room', 'https://matrix.to/#/!far:y/$e', null, { text: { key: 'message.permalink_event', values: { room: '!far:y' } }, highlighted: false }],
    ['no permalink', 'https://example.org/#/@bob:x', null, undefined],
  ])('%s', (_name, href, linkText, expected) => {
    expect(pill(href, linkText)).toEqual(expected);
  });
});
