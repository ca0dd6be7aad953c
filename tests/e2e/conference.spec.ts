// Group conferences through a real homeserver, the token service and the
// LiveKit SFU, with real media from Chromium's fake devices: start, join
// through the banner, media through the SFU, leaving, "Full" at the limit,
// and membership records that are renewed and expire by the clock.
import type { Page } from '@playwright/test';
import { hsRequest } from './fixtures/api';
import { expect, test } from './fixtures/calls';
import { createRoom, openRoom } from './fixtures/rooms';
import { expectAccessible, keepScreenshot } from './fixtures/screens';
import { signIn } from './fixtures/session';
import type { TestUser } from './fixtures/stack';

type Hooks = {
  calls: {
    configureConference(o: { limit?: number; membershipExpiryMs?: number; refreshMarginMs?: number; pollIntervalMs?: number }): void;
    sfuStats(): Promise<{ connected: boolean; remoteAudioTracks: number; audioBytesReceived: number }>;
  };
};
const hooks = (page: Page) => page.waitForFunction(() => Boolean((window as unknown as { __veyraTest?: Partial<Hooks> }).__veyraTest?.calls));

async function configure(page: Page, options: Parameters<Hooks['calls']['configureConference']>[0]) {
  await hooks(page);
  await page.evaluate((o) => (window as unknown as { __veyraTest: Hooks }).__veyraTest.calls.configureConference(o), options);
}

const sfuStats = (page: Page) => page.evaluate(() => (window as unknown as { __veyraTest: Hooks }).__veyraTest.calls.sfuStats());

async function expectSfuAudio(page: Page) {
  await expect.poll(async () => (await sfuStats(page)).remoteAudioTracks, { timeout: 30_000 }).toBeGreaterThan(0);
  let first = 0;
  await expect.poll(async () => (first = (await sfuStats(page)).audioBytesReceived), { timeout: 20_000 }).toBeGreaterThan(0);
  await expect.poll(async () => (await sfuStats(page)).audioBytesReceived, { timeout: 20_000 }).toBeGreaterThan(first);
}

const enc = encodeURIComponent;
const state = (hsUrl: string, user: TestUser, roomId: string, type: string, key: string) =>
  hsRequest<Record<string, unknown>>(hsUrl, user, 'GET', `/_matrix/client/v3/rooms/${enc(roomId)}/state/${enc(type)}/${enc(key)}`);

const panel = (page: Page) => page.getByTestId('conference-panel');
const banner = (page: Page) => page.getByTestId('conference-banner');

async function group(makeUser: (p?: string, o?: { displayname?: string }) => Promise<TestUser>, hsUrl: string, pages: Page[]) {
  const names = ['Alice', 'Bob', 'Carol'].slice(0, pages.length);
  const users: TestUser[] = [];
  for (const name of names) users.push(await makeUser(name.toLowerCase(), { displayname: name }));
  const roomId = await createRoom(hsUrl, users[0]!, { name: 'Standup', join: users.slice(1) });
  for (let i = 0; i < pages.length; i++) {
    await signIn(pages[i]!, hsUrl, users[i]!);
    await openRoom(pages[i]!, roomId);
  }
  return { users, roomId };
}

test('alice starts a conference, bob joins through the banner, audio flows through the SFU both ways, and bob leaves', async ({ pageA, pageB, makeUser, callStack }) => {
  const hs = callStack.hs.url;
  const { users: [alice, bob], roomId } = await group(makeUser, hs, [pageA, pageB]);

  await pageA.getByTestId('chat-header-action-video').click();
  await expect(panel(pageA)).toBeVisible();
  await expect(panel(pageA).getByTestId('conference-count')).toHaveText('1/12');
  // "Add participants" opens the invite form inside the panel; its "Cancel" closes it.
  await panel(pageA).getByRole('button', { name: 'Add participants' }).click();
  const adding = panel(pageA).getByRole('dialog', { name: 'Add participants' });
  await expect(adding).toContainText('1 of 12 seats in use');
  await adding.getByRole('button', { name: 'Cancel' }).click();
  await expect(adding).toBeHidden();

  // Call state, the organiser's membership and the member power level, as published.
  const power = await state(hs, alice!, roomId, 'm.room.power_levels', '');
  expect((power.body.events as Record<string, number>)['org.matrix.msc3401.call.member']).toBe(0);
  await expect.poll(async () => (await state(hs, alice!, roomId, 'org.matrix.msc3401.call.member', alice!.userId)).body['m.calls']).toHaveLength(1);
  const member = (await state(hs, alice!, roomId, 'org.matrix.msc3401.call.member', alice!.userId)).body as { 'm.calls': Array<{ 'm.call_id': string; 'm.devices': Array<{ device_id: string; expires_ts: number }> }> };
  const callId = member['m.calls'][0]!['m.call_id'];
  expect(callId).toMatch(/^[0-9a-f]{32}$/);
  expect(member['m.calls'][0]!['m.devices'][0]!.expires_ts).toBeGreaterThan(Date.now());
  const call = await state(hs, alice!, roomId, 'org.matrix.msc3401.call', callId);
  expect(call.body).toMatchObject({ 'm.intent': 'm.prompt', 'm.type': 'm.video', 'io.element.livekit_service_url': callStack.services.token.url });

  await expect(banner(pageB)).toBeVisible();
  await expect(banner(pageB).getByTestId('conference-banner-count')).toHaveText('1/12');
  await keepScreenshot(pageB, 'conference-banner');
  await expectAccessible(pageB, '[data-testid="conference-banner"]');
  await banner(pageB).getByRole('button', { name: 'Join' }).click();
  await expect(panel(pageB)).toBeVisible();
  await expect(banner(pageB)).toBeHidden();
  await expect(panel(pageB).getByTestId('conference-count')).toHaveText('2/12');
  await expect(panel(pageA).getByTestId('conference-count')).toHaveText('2/12');

  // Media only through the SFU: each side receives the other's microphone.
  await expectSfuAudio(pageA);
  await expectSfuAudio(pageB);
  await expect(panel(pageA).getByTestId('conference-tile')).toHaveCount(2);
  await expect(panel(pageB).getByTestId('conference-tile')).toHaveCount(2);
  await keepScreenshot(pageA, 'conference-panel');
  await expectAccessible(pageA, '[data-testid="conference-panel"]');
  expect(callStack.services.token.requests.filter((r) => r.ok).map((r) => r.userId).sort()).toEqual(expect.arrayContaining([alice!.userId, bob!.userId]));

  await panel(pageB).getByRole('button', { name: 'Leave' }).click();
  await expect(panel(pageB)).toBeHidden();
  await expect(panel(pageA).getByTestId('conference-count')).toHaveText('1/12');
  await expect(banner(pageB).getByTestId('conference-banner-count')).toHaveText('1/12');
  await expect.poll(async () => (await state(hs, bob!, roomId, 'org.matrix.msc3401.call.member', bob!.userId)).body['m.calls']).toEqual([]);
});

test('"Full" at the limit: with a limit of 2, a third member cannot join', async ({ pageA, pageB, pageC, makeUser, callStack }) => {
  const pages = [pageA, pageB, pageC];
  await group(makeUser, callStack.hs.url, pages);
  for (const page of pages) await configure(page, { limit: 2 });

  await pageA.getByTestId('chat-header-action-voice').click();
  await expect(panel(pageA).getByTestId('conference-count')).toHaveText('1/2');
  await expect(banner(pageC).getByTestId('conference-banner-count')).toHaveText('1/2');
  await expect(banner(pageC).getByRole('button', { name: 'Join' })).toBeEnabled();

  await banner(pageB).getByRole('button', { name: 'Join' }).click();
  await expect(panel(pageB).getByTestId('conference-count')).toHaveText('2/2');
  await expect(banner(pageC).getByTestId('conference-banner-count')).toHaveText('2/2');
  await expect(banner(pageC).getByRole('button', { name: 'Full' })).toBeDisabled();
  await keepScreenshot(pageC, 'conference-banner-full');

  // The header button asks anyway: the machine denies the seat and nothing is published for carol.
  await pageC.getByTestId('chat-header-action-voice').click();
  await expect(panel(pageC)).toBeHidden();
  await expect(banner(pageC).getByRole('button', { name: 'Full' })).toBeDisabled();
});

test('membership records are renewed while in the conference and expire after a client vanishes', async ({ pageA, pageB, makeUser, callStack }) => {
  const hs = callStack.hs.url;
  const { users: [alice], roomId } = await group(makeUser, hs, [pageA, pageB]);
  await configure(pageA, { membershipExpiryMs: 8_000, refreshMarginMs: 5_000, pollIntervalMs: 1_000 });

  await pageA.getByTestId('chat-header-action-voice').click();
  await expect(panel(pageA)).toBeVisible();
  const expiry = async () => {
    const body = (await state(hs, alice!, roomId, 'org.matrix.msc3401.call.member', alice!.userId)).body as { 'm.calls'?: Array<{ 'm.devices': Array<{ expires_ts: number }> }> };
    return body['m.calls']?.[0]?.['m.devices'][0]?.expires_ts ?? 0;
  };
  await expect.poll(expiry).toBeGreaterThan(0);
  const first = await expiry();
  // Renewed by the poll before it runs out, so bob keeps seeing alice.
  await expect.poll(expiry, { timeout: 20_000 }).toBeGreaterThan(first);
  await expect(banner(pageB).getByTestId('conference-banner-count')).toHaveText('1/12');

  // Alice's page goes away without leaving: her record runs out and the banner goes with it.
  await pageA.close();
  await expect(banner(pageB)).toBeHidden({ timeout: 30_000 });
});

test('a second device of the same user joins beside the first and leaves without removing it', async ({ pageA, pageB, makeUser, callStack }) => {
  const hs = callStack.hs.url;
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  const roomId = await createRoom(hs, alice, { name: 'Two devices', join: [bob] });
  const laptop = await signIn(pageA, hs, alice, { deviceName: 'laptop' });
  const phone = await signIn(pageB, hs, alice, { deviceName: 'phone' });
  await openRoom(pageA, roomId);
  await openRoom(pageB, roomId);
  const devices = async () => {
    const body = (await state(hs, alice, roomId, 'org.matrix.msc3401.call.member', alice.userId)).body as { 'm.calls'?: Array<{ 'm.devices': Array<{ device_id: string }> }> };
    return (body['m.calls']?.[0]?.['m.devices'] ?? []).map((d) => d.device_id).sort();
  };

  await pageA.getByTestId('chat-header-action-voice').click();
  await expect.poll(devices).toEqual([laptop.deviceId]);
  // The same user on another device counts once.
  await expect(banner(pageB).getByTestId('conference-banner-count')).toHaveText('1/12');
  await banner(pageB).getByRole('button', { name: 'Join' }).click();
  await expect(panel(pageB)).toBeVisible();
  await expect.poll(devices).toEqual([laptop.deviceId, phone.deviceId].sort());
  await expect(panel(pageB).getByTestId('conference-count')).toHaveText('1/12');

  await panel(pageB).getByRole('button', { name: 'Leave' }).click();
  await expect(panel(pageB)).toBeHidden();
  await expect.poll(devices).toEqual([laptop.deviceId]);
  await expect(panel(pageA)).toBeVisible();
});

test('the token service mints only for users the homeserver confirms and who are joined to the room', async ({ makeUser, callStack }) => {
  const hs = callStack.hs.url;
  const alice = await makeUser('alice');
  const mallory = await makeUser('mallory');
  const roomId = await createRoom(hs, alice, { name: 'Private' });
  const openid = async (user: TestUser) =>
    (await hsRequest(hs, user, 'POST', `/_matrix/client/v3/user/${enc(user.userId)}/openid/request_token`, {})).body;
  const exchange = (token: unknown) =>
    fetch(`${callStack.services.token.url}/sfu/get`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ room: roomId, openid_token: token, device_id: 'DEV' }) });

  const ok = await exchange(await openid(alice));
  expect(ok.status).toBe(200);
  expect(await ok.json()).toMatchObject({ url: callStack.services.livekit.url, jwt: expect.any(String) });
  expect((await exchange(await openid(mallory))).status).toBe(403);
  expect((await exchange({ access_token: 'made-up', token_type: 'Bearer', matrix_server_name: 'localhost', expires_in: 3600 })).status).toBe(401);
});
