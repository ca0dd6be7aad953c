// Running apps: permission gates and the permission dialog, an app that
// crashes, storage limits and namespaces, the gateway, and the notes app's
// secrets in the secure store.
import type { Page } from '@playwright/test';
import { test, expect } from './fixtures/test';
import { hsRequest } from './fixtures/api';
import { signIn } from './fixtures/session';
import { expectAccessible, keepScreenshot } from './fixtures/screens';
import { installByHook, installedRow, openAppsSection, openInstalledApp, openProbe, waitForAppPlatform, withProbe, type WithAppsHooks } from './appsHelpers';

async function ready(page: Page, hsUrl: string, user: { username: string; password: string }, appIds: string[]) {
  await signIn(page, hsUrl, user);
  await waitForAppPlatform(page);
  for (const id of appIds) await installByHook(page, id);
}

const grantStatus = (page: Page, appId: string, permission: string) =>
  page.evaluate(([id, p]) => (window as unknown as WithAppsHooks).__veyraTest.apps.permissions.getState().getPermissionStatus(id, p), [appId, permission] as const);

test('permission gates: undeclared ones are refused without a dialog; "Deny" sticks across reloads', async ({ pageA, hs, makeUser }) => {
  const alice = await makeUser('alice');
  await ready(pageA, hs.url, alice, ['test.probe']);
  await openProbe(pageA);

  // Undeclared: refused without asking, and the members it gates stay shut.
  expect(await withProbe(pageA, 'test.probe', (api) => api.permissions.request('matrix.write.state'))).toBe(false);
  await expect(pageA.getByRole('alertdialog')).toBeHidden();
  const refusals = await withProbe(pageA, 'test.probe', async (api) => {
    const texts: string[] = [];
    for (const call of [() => api.matrix.state.set('!x:localhost', 'm.room.topic', { topic: 'x' }), () => api.matrix.rooms.join('#anything:localhost')]) {
      try {
        await call();
        texts.push('allowed');
      } catch (error) {
        texts.push((error as Error).message);
      }
    }
    try {
      api.client.setTheme({ customizations: { '--vy-accent': 'red' } });
    } catch (error) {
      texts.push((error as Error).message);
    }
    return texts;
  });
  expect(refusals).toEqual(['Permission denied: matrix.write.state', 'Permission denied: matrix.write.state', 'Client API "setTheme" is only available to provider apps']);
  // The access token opens the whole account: a third-party app does not get it.
  expect(await withProbe(pageA, 'test.probe', (api) => [api.auth.getToken(), api.auth.isAuthenticated()])).toEqual([null, true]);
  expect(await withProbe(pageA, 'test.probe', (api) => api.i18n.t('greeting.hello', { name: 'Ann' }))).toBe('Hi Ann, {{day}}');

  // Declared but no longer held: the dialog asks; "Deny" is recorded.
  await pageA.evaluate(() => (window as unknown as WithAppsHooks).__veyraTest.apps.permissions.getState().revokePermission('test.probe', 'network.fetch'));
  const answer = withProbe(pageA, 'test.probe', (api) => api.permissions.request('network.fetch'));
  const dialog = pageA.getByRole('alertdialog', { name: 'Permission Request' });
  await expect(dialog).toContainText('Network Access');
  await expect(dialog).toContainText('Fetch external URLs via proxy server');
  await keepScreenshot(pageA, 'apps-permission-dialog');
  await expectAccessible(pageA, '[role="alertdialog"]');
  await dialog.getByRole('button', { name: 'Deny' }).click();
  expect(await answer).toBe(false);
  expect(await grantStatus(pageA, 'test.probe', 'network.fetch')).toBe('denied');

  // The next load grants what the manifest declares, but never over the denial.
  await pageA.reload();
  await waitForAppPlatform(pageA);
  await openProbe(pageA);
  expect(await grantStatus(pageA, 'test.probe', 'network.fetch')).toBe('denied');
  expect(await withProbe(pageA, 'test.probe', (api) => api.permissions.check('network.fetch'))).toBe(false);
  const fetchError = await withProbe(pageA, 'test.probe', (api) => api.fetch('http://127.0.0.1/').then(() => 'allowed', (e: Error) => e.message));
  expect(fetchError).toBe('Permission denied: network.fetch');
});

test('a crashing app shows "Application Error" while the messenger keeps working; "Try Again" loads it afresh', async ({ pageA, hs, makeUser }) => {
  const alice = await makeUser('alice');
  await ready(pageA, hs.url, alice, ['test.crash']);
  await openInstalledApp(pageA, 'Crasher');
  await pageA.getByRole('button', { name: 'Crash now' }).click();
  const boundary = pageA.getByRole('alert').filter({ hasText: 'Application Error' });
  await expect(boundary).toContainText('test.crash encountered an error');
  await expect(boundary).toContainText('Crasher blew up on purpose');
  await keepScreenshot(pageA, 'apps-application-error');
  await expectAccessible(pageA);

  // The rest of the messenger is untouched.
  await pageA.getByRole('navigation', { name: 'Sections' }).getByRole('button', { name: 'Chats' }).click();
  await expect(pageA.getByRole('navigation', { name: 'Sections' })).toBeVisible();
  await openAppsSection(pageA);
  await expect(installedRow(pageA, 'Crasher')).toBeVisible();
  await installedRow(pageA, 'Crasher').click();
  await expect(pageA.getByText('Crasher is calm.')).toBeVisible();
  await pageA.getByRole('button', { name: 'Crash now' }).click();
  await boundary.getByRole('button', { name: 'Try Again' }).click();
  await expect(pageA.getByText('Crasher is calm.')).toBeVisible();
});

test('storage: past the quota a write throws and keeps the old value; one app never reaches another’s keys', async ({ pageA, hs, makeUser }) => {
  const alice = await makeUser('alice');
  await ready(pageA, hs.url, alice, ['test.probe', 'test.probe.nested']);
  await openProbe(pageA, 'test.probe.nested');
  await withProbe(pageA, 'test.probe.nested', (api) => api.storage.set('k', 'nested secret'));
  await openProbe(pageA, 'test.probe');

  const quota = await withProbe(pageA, 'test.probe', (api) => {
    api.storage.set('big', 'small');
    let error = '';
    try {
      api.storage.set('big', 'x'.repeat(3 * 1024 * 1024));
    } catch (e) {
      error = (e as Error).message;
    }
    return { error, value: api.storage.get('big'), size: api.storage.size() };
  });
  expect(quota.error).toBe('Storage quota exceeded');
  expect(quota.value).toBe('small');
  expect(quota.size).toBeLessThan(200);

  // "test.probe" + key "nested.k" must not be "test.probe.nested" + key "k".
  const isolation = await withProbe(pageA, 'test.probe', (api) => {
    const read = api.storage.get('nested.k');
    const keys = api.storage.keys();
    api.storage.clear();
    return { read, keys };
  });
  expect(isolation).toEqual({ read: null, keys: ['big'] });
  await openProbe(pageA, 'test.probe.nested');
  expect(await withProbe(pageA, 'test.probe.nested', (api) => api.storage.get('k'))).toBe('nested secret');
});

test('apps reach the network only through the gateway, which checks the user and reaches loopback only', async ({ pageA, hs, makeUser }) => {
  const alice = await makeUser('alice');
  await ready(pageA, hs.url, alice, ['test.probe']);
  await openProbe(pageA);
  const gateway = process.env.E2E_GATEWAY_URL!;
  const results = await withProbe(
    pageA,
    'test.probe',
    async (api, g) => {
      const proxied = await api.fetch(`${g}/_echo?x=1`, { method: 'POST', body: 'hello', headers: { 'x-app': 'probe' } });
      const echo = await proxied.json();
      const backend = await (await api.fetch(`${g}/api/backends/notes`)).json();
      const outside = await api.fetch('https://example.org/');
      const socket = await api.network.websocket(`${g.replace('http', 'ws')}/_echo/ws`);
      const socketReply = await new Promise<string>((resolve, reject) => {
        socket.onopen = () => socket.send('ping');
        socket.onmessage = (event) => resolve(String(event.data));
        socket.onerror = () => reject(new Error('socket failed'));
      });
      socket.close();
      return { status: proxied.status, body: echo.body, header: echo.headers['x-app'], backendUser: backend.userId, outside: outside.status, socketReply };
    },
    gateway,
  );
  expect(results).toEqual({ status: 200, body: 'hello', header: 'probe', backendUser: alice.userId, outside: 403, socketReply: 'echo: ping' });
});

test('the notes app keeps a secret in the secure store across reloads, encrypted, and another app cannot read it', async ({ pageA, hs, makeUser }) => {
  const alice = await makeUser('alice');
  await ready(pageA, hs.url, alice, ['io.veyra.notes', 'test.probe']);
  await openInstalledApp(pageA, 'Notes');
  await pageA.getByLabel('New note').fill('the launch code is 1234');
  await pageA.getByRole('button', { name: 'Add note' }).click();
  await expect(pageA.getByRole('list', { name: 'Notes' })).toContainText('the launch code is 1234');
  // Before the notes app loaded, its private encrypted room was made.
  const vault = await hsRequest<{ roomId?: string }>(hs.url, alice, 'GET', `/_matrix/client/v3/user/${encodeURIComponent(alice.userId)}/account_data/veyrasys.notes.vault.v1`);
  expect(vault.body.roomId).toMatch(/^!/);
  const state = await hsRequest<Array<{ type: string; content: Record<string, unknown> }>>(hs.url, alice, 'GET', `/_matrix/client/v3/rooms/${encodeURIComponent(vault.body.roomId!)}/state`);
  expect(state.body.find((e) => e.type === 'm.room.encryption')?.content.algorithm).toBe('m.megolm.v1.aes-sha2');
  expect(state.body.find((e) => e.type === 'm.room.name')?.content.name).toBe('Notes Vault');
  await keepScreenshot(pageA, 'apps-notes');
  await expectAccessible(pageA);

  await pageA.reload();
  await waitForAppPlatform(pageA);
  await openInstalledApp(pageA, 'Notes');
  await expect(pageA.getByRole('list', { name: 'Notes' })).toContainText('the launch code is 1234');
  // Nothing of it in the clear.
  expect(await pageA.evaluate(() => Object.values(localStorage).some((v) => v.includes('launch code')))).toBe(false);

  await openProbe(pageA);
  const stolen = await withProbe(pageA, 'test.probe', async (api) => [await api.crypto.secureStore.get('notes'), await api.crypto.secureStore.get('../io.veyra.notes:notes')]);
  expect(stolen).toEqual([null, null]);
});
