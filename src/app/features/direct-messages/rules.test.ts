import { describe, expect, it } from 'vitest';
import { serverOfUserId } from '../../shared/utils/userId';
import { normalizeDMTarget, serverDisplayName } from './rules';

describe('"New Message" target', () => {
  it.each([
    ['bob', 'example.org', '@bob:example.org'],
    ['  bob  ', 'example.org', '@bob:example.org'],
    ['@bob', 'example.org', '@bob:example.org'],
    ['bob:other.org', 'example.org', '@bob:other.org'],
    ['@bob:other.org', 'example.org', '@bob:other.org'],
    ['@bob:other.org', null, '@bob:other.org'],
    ['bob', null, null],
    ['bob smith', 'example.org', null],
    ['', 'example.org', null],
    ['@:example.org', 'example.org', null],
  ])('%j on %s → %s', (input, server, userId) => {
    expect(normalizeDMTarget(input, server)).toBe(userId);
  });
});

describe('server names in hints', () => {
  it.each([
    ['matrix.example.org', undefined, 'Matrix.Example.Org'],
    ['LOCALHOST', undefined, 'Localhost'],
    ['veyra.example', 'veyra.example', 'Veyra Core'],
  ])('%s → %s', (server, product, label) => {
    expect(serverDisplayName(server, product)).toBe(label);
  });

  it('takes the server from a user id', () => {
    expect(serverOfUserId('@me:hs.example:8448')).toBe('hs.example:8448');
    expect(serverOfUserId('@broken')).toBeUndefined();
    expect(serverOfUserId(null)).toBeUndefined();
  });
});
