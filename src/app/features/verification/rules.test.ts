import { describe, expect, it } from 'vitest';
import { isDeviceTrusted, sasDisplayName, sasIconFor } from './rules';

describe('SAS pictures', () => {
  it.each([
    ['Dog', 'dog'],
    ['Lion', 'crown'],
    ['Thumbs Up', 'thumbsup'],
    ['Light Bulb', 'lightbulb'],
    ['Paperclip', 'paperclip'],
    ['Pin', 'paperclip'],
    ['Headphones', 'note'],
    ['Santa', 'gift'],
    ['Check', 'tick'],
    ['Aeroplane', 'keysquare'],
    ['Hat', 'keysquare'],
    ['Spanner', 'keysquare'],
    ['Telephone', 'keysquare'],
    // Names reach us from the other device: object internals are no names.
    ['constructor', 'keysquare'],
    ['__proto__', 'keysquare'],
    ['', 'keysquare'],
  ])('%s → %s', (name, icon) => {
    expect(sasIconFor(name)).toBe(icon);
  });

  it.each([
    ['dog', 'Dog'],
    ['thumbs up', 'Thumbs Up'],
    ['Light Bulb', 'Light Bulb'],
  ])('writes "%s" as "%s"', (name, shown) => {
    expect(sasDisplayName(name)).toBe(shown);
  });
});

describe('device trust fails closed', () => {
  it.each([
    ['cross-signing verified', { crossSigningVerified: true, verified: true }, true],
    ['cross-signing says no, even when locally verified', { crossSigningVerified: false, verified: true }, false],
    ['only the general state, verified', { verified: true }, true],
    ['only the general state, not verified', { verified: false }, false],
    ['an empty status', {}, false],
    ['no status (unknown device)', null, false],
    ['status could not be read', undefined, false],
  ])('%s', (_name, status, trusted) => {
    expect(isDeviceTrusted(status)).toBe(trusted);
  });
});
