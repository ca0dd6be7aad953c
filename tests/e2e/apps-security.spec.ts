// Only bundles the store signed for the app being loaded, with a key this
// build trusts, ever run: tampered, unsigned, misattributed, slow and
// foreign-key bundles are refused before a line of them is evaluated.
import type { Page } from '@playwright/test';
import { test, expect } from './fixtures/test';
import { signIn } from './fixtures/session';
import { expectAccessible, keepScreenshot } from './fixtures/screens';
import { installByHook, openInstalledApp, storeControl, storeRequestCount, waitForAppPlatform } from './appsHelpers';

const BAD_SIGNATURE = 'Security verification failed: Invalid bundle signature - bundle may have been tampered with';
const UNSIGNED = 'Security verification failed: Bundle is not signed and unsigned bundles are not allowed';

async function signedInWith(page: Page, hsUrl: string, user: { username: string; password: string }, appIds: string[]) {
  await signIn(page, hsUrl, user);
  await waitForAppPlatform(page);
  for (const id of appIds) await installByHook(page, id);
}

const errorView = (page: Page) => page.getByTestId('app-error-view');
const sideEffects = (page: Page) => page.evaluate(() => window.__veyraSideEffects ?? []);

test('a signed app runs and is marked verified; bundles failing the checks show why and never run', async ({ pageA, hs, makeUser }) => {
  const alice = await makeUser('alice');
  await signedInWith(pageA, hs.url, alice, ['test.probe', 'test.tampered', 'test.unsigned', 'test.htmlsig', 'test.foreign']);

  await openInstalledApp(pageA, 'Probe probe');
  await expect(pageA.getByTestId('probe-ready')).toHaveText('Probe ready: test.probe');
  await expect(pageA.getByTestId('app-verified')).toBeVisible();

  const cases: Array<[string, string]> = [
    ['Tampered', BAD_SIGNATURE], // one byte differs from what was signed
    ['Unsigned', UNSIGNED], // the signature address answers 404
    ['HTML signature', UNSIGNED], // the signature address answers text/html
    ['Foreign signature', BAD_SIGNATURE], // a valid signature, of another app id
  ];
  for (const [name, text] of cases) {
    await openInstalledApp(pageA, name);
    await expect(errorView(pageA), name).toContainText('Security Error');
    await expect(errorView(pageA), name).toContainText(text);
    await expect(pageA.getByTestId('app-verified')).toBeHidden();
    if (name === 'Tampered') {
      await keepScreenshot(pageA, 'apps-security-error');
      await expectAccessible(pageA, '[data-testid="app-error-view"]');
    }
  }
  // None of the four modules was evaluated: each would have left its mark.
  expect(await sideEffects(pageA)).toEqual([]);

  // "Retry" downloads again and fails again, still without running the code.
  const before = await storeRequestCount('/bundles/test.tampered/bundle.js');
  await openInstalledApp(pageA, 'Tampered');
  await errorView(pageA).getByRole('button', { name: 'Retry' }).click();
  await expect.poll(() => storeRequestCount('/bundles/test.tampered/bundle.js')).toBe(before + 2);
  await expect(errorView(pageA)).toContainText(BAD_SIGNATURE);
  expect(await sideEffects(pageA)).toEqual([]);
});

test('the store key is requested at most once per hour of loads; a key the build does not trust is refused', async ({ pageA, pageB, hs, makeUser }) => {
  const alice = await makeUser('alice');
  await signedInWith(pageA, hs.url, alice, ['test.probe', 'test.probe.nested']);
  const keyRequests = await storeRequestCount('/api/security/public-key');
  await openInstalledApp(pageA, 'Probe probe');
  await expect(pageA.getByTestId('probe-ready')).toBeVisible();
  await openInstalledApp(pageA, 'Probe probe.nested');
  await expect(pageA.getByTestId('probe-ready')).toHaveText('Probe ready: test.probe.nested');
  await openInstalledApp(pageA, 'Probe probe');
  await expect(pageA.getByTestId('probe-ready')).toHaveText('Probe ready: test.probe');
  expect(await storeRequestCount('/api/security/public-key')).toBe(keyRequests + 1);

  // The store now serves (and signs with) a key of its own choosing.
  await storeControl('key', { mode: 'rogue' });
  try {
    await signIn(pageB, hs.url, alice, { deviceName: 'second device' });
    await openInstalledApp(pageB, 'Probe probe');
    await expect(errorView(pageB)).toContainText('Security Error');
    await expect(errorView(pageB)).toContainText('Store signing key is not trusted by this client');
    await expect(pageB.getByTestId('probe-ready')).toBeHidden();
    // A refused key is not cached: the next load asks again.
    const asked = await storeRequestCount('/api/security/public-key');
    await errorView(pageB).getByRole('button', { name: 'Retry' }).click();
    await expect.poll(() => storeRequestCount('/api/security/public-key')).toBe(asked + 1);
  } finally {
    await storeControl('key', { mode: 'trusted' });
  }
});

test('a bundle slower than 10 seconds gives the time-out text', async ({ pageA, hs, makeUser }) => {
  const alice = await makeUser('alice');
  await signedInWith(pageA, hs.url, alice, ['test.slow']);
  await openInstalledApp(pageA, 'Slow');
  await expect(pageA.getByTestId('app-loading')).toContainText('Verifying and loading app...');
  await expect(errorView(pageA)).toContainText('Bundle fetch timeout - AppStore may be unavailable', { timeout: 20_000 });
  await expect(errorView(pageA)).toContainText('Failed to Load');
  expect(await sideEffects(pageA)).toEqual([]);
});
