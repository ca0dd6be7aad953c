import { describe, expect, it, vi } from 'vitest';
import fc from 'fast-check';
import { AVATAR_MAX_BYTES, avatarFileProblem, canSaveDisplayName, matrixUri, profileLink, qrFileName } from './rules';
import { shareProfile } from './SharePage';

describe('avatar files', () => {
  it.each([
    ['image/png', 1000, null],
    ['image/jpeg', AVATAR_MAX_BYTES, null],
    ['image/jpeg', AVATAR_MAX_BYTES + 1, 'too-large'],
    ['image/gif', 50 * 1024 * 1024, 'too-large'],
    ['application/pdf', 10, 'not-image'],
    ['', 10, 'not-image'],
    ['text/html', AVATAR_MAX_BYTES + 1, 'not-image'],
  ])('%j of %d bytes → %s', (type, size, problem) => {
    expect(avatarFileProblem({ type, size })).toBe(problem);
  });

  it('allows 5 MiB exactly', () => {
    expect(AVATAR_MAX_BYTES).toBe(5 * 1024 * 1024);
  });
});

describe('what a profile shares', () => {
  it.each([
    ['https://link.veyra.chat', '@alice:veyra.chat', 'https://link.veyra.chat/%40alice%3Aveyra.chat'],
    ['https://link.example/', '@a/b?c#d:hs', 'https://link.example/%40a%2Fb%3Fc%23d%3Ahs'],
  ])('%s + %s → %s', (base, userId, link) => {
    expect(profileLink(base, userId)).toBe(link);
  });

  it('writes the Matrix URI without the "@"', () => {
    expect(matrixUri('@alice:veyra.chat')).toBe('matrix:u/alice:veyra.chat');
  });

  it.each([
    ['Alice', 'Alice-qr.png'],
    ['Ana María', 'Ana María-qr.png'],
    ['../../etc/passwd', '__.._etc_passwd-qr.png'],
    ['a\\b:c*?"<>|', 'a_b_c______-qr.png'],
    ['', 'profile-qr.png'],
  ])('the QR file of %j is %j', (name, file) => {
    expect(qrFileName(name)).toBe(file);
  });

  it('never lets a display name pick a folder for the QR file', () => {
    fc.assert(
      fc.property(fc.string(), (name) => {
        const file = qrFileName(name);
        expect(file.endsWith('-qr.png')).toBe(true);
        expect(file).not.toMatch(/[/\\]/);
        expect(file.startsWith('.')).toBe(false);
      }),
    );
  });

  it('saves only a changed name, and not while saving', () => {
    expect(canSaveDisplayName('Alice', 'Alice', false)).toBe(false);
    expect(canSaveDisplayName('Alice', 'Alicia', false)).toBe(true);
    expect(canSaveDisplayName('Alice', 'Alicia', true)).toBe(false);
    expect(canSaveDisplayName('', '', false)).toBe(false);
  });
});

describe('sharing', () => {
  const data = { title: 'Alice', text: 'Chat with Alice on Matrix: @alice:hs', url: 'https://link/x' };

  it('copies the link without a share sheet', async () => {
    const copy = vi.fn();
    await shareProfile(data, undefined, copy);
    expect(copy).toHaveBeenCalledOnce();
  });

  it('opens the share sheet, ignoring a cancel and logging other failures', async () => {
    const copy = vi.fn();
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const share = vi.fn().mockResolvedValueOnce(undefined).mockRejectedValueOnce(Object.assign(new Error('cancelled'), { name: 'AbortError' })).mockRejectedValueOnce(new Error('boom'));
    await shareProfile(data, share, copy);
    await shareProfile(data, share, copy);
    await shareProfile(data, share, copy);
    expect(share).toHaveBeenCalledWith(data);
    expect(copy).not.toHaveBeenCalled();
    expect(warn).toHaveBeenCalledTimes(1);
    expect(warn.mock.calls[0].join(' ')).toContain('Share failed:');
    warn.mockRestore();
  });
});
