// One-to-one calls between two browsers with real media (Chromium's fake
// camera and microphone) through a real homeserver and coturn: voice and
// video, hanging up while ringing, declining, relay-only ICE through TURN,
// and the call rows both timelines show afterwards.
import type { Page } from '@playwright/test';
import { expect, test } from './fixtures/calls';
import { createDirectChat, openRoom } from './fixtures/rooms';
import { keepScreenshot, expectAccessible } from './fixtures/screens';
import { signIn } from './fixtures/session';
import type { TestUser } from './fixtures/stack';

interface Stats {
  callId: string;
  connectionState: string;
  iceTransportPolicy?: string;
  turnUrls: string[];
  audioBytesReceived: number;
  relayed: boolean;
}
type CallHooks = { calls: { callStats(): Promise<Stats[]>; setForceTurn(force: boolean): void } };

async function callStats(page: Page): Promise<Stats | undefined> {
  await page.waitForFunction(() => Boolean((window as unknown as { __veyraTest?: { calls?: unknown } }).__veyraTest?.calls));
  return page.evaluate(async () => (await (window as unknown as { __veyraTest: CallHooks }).__veyraTest.calls.callStats())[0]);
}

/** Waits until the page's call is connected and has received audio, and then more audio. */
async function expectAudioFlowing(page: Page): Promise<Stats> {
  await expect.poll(async () => (await callStats(page))?.connectionState, { timeout: 30_000 }).toBe('connected');
  let first = 0;
  await expect.poll(async () => (first = (await callStats(page))?.audioBytesReceived ?? 0), { timeout: 20_000 }).toBeGreaterThan(0);
  await expect.poll(async () => (await callStats(page))?.audioBytesReceived ?? 0, { timeout: 20_000 }).toBeGreaterThan(first);
  return (await callStats(page))!;
}

async function pair(makeUser: (p?: string, o?: { displayname?: string }) => Promise<TestUser>, hsUrl: string, pageA: Page, pageB: Page) {
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  const roomId = await createDirectChat(hsUrl, alice, bob);
  await signIn(pageA, hsUrl, alice);
  await signIn(pageB, hsUrl, bob);
  await openRoom(pageA, roomId);
  await openRoom(pageB, roomId);
  return { alice, bob, roomId };
}

const incomingOverlay = (page: Page) => page.getByRole('alertdialog');
const panel = (page: Page) => page.getByTestId('active-call-panel');
const callRow = (page: Page) => page.getByTestId('call-row');

test('alice calls bob: TURN credentials before the invite, bob sees alice, both hear each other, hang-up closes both panels and leaves a call row', async ({ pageA, pageB, makeUser, callStack }) => {
  const { alice } = await pair(makeUser, callStack.hs.url, pageA, pageB);

  // The order of the first TURN answer and the invite on alice's side.
  const seen: string[] = [];
  pageA.on('response', (res) => {
    if (res.url().includes('/voip/turnServer') && res.ok()) seen.push('turn');
  });
  pageA.on('request', (req) => {
    if (req.method() === 'PUT' && /\/send\/(m\.call\.invite|m\.room\.encrypted)\//.test(req.url()) && !seen.includes('invite')) seen.push('invite');
  });

  await pageA.getByTestId('chat-header-action-voice').click();
  await expect(panel(pageA)).toBeVisible();
  await expect(panel(pageA)).toContainText('Outgoing call');

  const overlay = incomingOverlay(pageB);
  await expect(overlay).toBeVisible({ timeout: 30_000 });
  await expect(overlay.getByRole('heading')).toHaveText('Alice');
  await expect(overlay).toContainText(alice.userId);
  await keepScreenshot(pageB, 'calls-incoming-overlay');
  await expectAccessible(pageB, '[role="alertdialog"]');

  // The call object got the homeserver's coturn, with credentials fetched before the invite went out.
  const before = await callStats(pageA);
  expect(before?.turnUrls).toEqual(expect.arrayContaining(callStack.services.turn.uris));
  expect(seen.indexOf('turn') === -1 || seen.indexOf('turn') < seen.indexOf('invite')).toBe(true);

  await overlay.getByRole('button', { name: 'Answer' }).click();
  await expect(overlay).toBeHidden();
  await expect(panel(pageB)).toBeVisible();
  await expect(panel(pageB)).toContainText('Incoming call');
  await expect(panel(pageB)).toContainText('Alice');

  await expectAudioFlowing(pageA);
  await expectAudioFlowing(pageB);
  await expect(panel(pageA).getByTestId('call-state')).toContainText(/connected/i);
  await expect(panel(pageA).getByTestId('call-duration')).toHaveText(/\d+:\d\d/);
  await keepScreenshot(pageA, 'calls-active-panel');
  await expectAccessible(pageA, '[data-testid="active-call-panel"]');

  // Muting goes through the provider and shows the new state.
  await panel(pageA).getByRole('button', { name: 'Mute microphone' }).click();
  await expect(panel(pageA).getByRole('button', { name: 'Unmute microphone' })).toBeVisible();

  await panel(pageA).getByRole('button', { name: 'End' }).click();
  await expect(panel(pageA)).toBeHidden();
  await expect(panel(pageB)).toBeHidden({ timeout: 30_000 });

  for (const page of [pageA, pageB]) {
    await expect(callRow(page)).toHaveCount(1);
    await expect(callRow(page)).toContainText('Voice call');
    await expect(callRow(page)).toContainText(/\d+:\d\d/);
  }
});

test('a video call answered with video: both sides get the other camera', async ({ pageA, pageB, makeUser, callStack }) => {
  await pair(makeUser, callStack.hs.url, pageA, pageB);
  await pageA.getByTestId('chat-header-action-video').click();
  const overlay = incomingOverlay(pageB);
  await expect(overlay).toBeVisible({ timeout: 30_000 });
  await overlay.getByRole('button', { name: 'Video' }).click();
  await expectAudioFlowing(pageB);
  for (const page of [pageA, pageB]) {
    const remote = panel(page).getByTestId('call-remote-media');
    await expect.poll(() => remote.evaluate((v: HTMLVideoElement) => v.videoWidth), { timeout: 20_000 }).toBeGreaterThan(0);
  }
  await panel(pageA).getByRole('button', { name: 'Expand' }).click();
  await expect(panel(pageA).getByRole('button', { name: 'Collapse' })).toBeVisible();
  await keepScreenshot(pageA, 'calls-video-expanded');
  await expectAccessible(pageA, '[data-testid="active-call-panel"]');
  await panel(pageB).getByRole('button', { name: 'End' }).click();
  await expect(panel(pageA)).toBeHidden({ timeout: 30_000 });
  await expect(callRow(pageA)).toContainText('Video call');
});

test('hanging up while it rings and declining: the other side’s overlay or panel closes, and the rows tell it', async ({ pageA, pageB, makeUser, callStack }) => {
  await pair(makeUser, callStack.hs.url, pageA, pageB);

  // Alice gives up before bob answers.
  await pageA.getByTestId('chat-header-action-voice').click();
  await expect(incomingOverlay(pageB)).toBeVisible({ timeout: 30_000 });
  await panel(pageA).getByRole('button', { name: 'End' }).click();
  await expect(incomingOverlay(pageB)).toBeHidden({ timeout: 30_000 });
  await expect(callRow(pageA).first()).toContainText('No answer');
  await expect(callRow(pageB).first()).toContainText('Missed');

  // Bob declines the next one.
  await pageA.getByTestId('chat-header-action-voice').click();
  await expect(incomingOverlay(pageB)).toBeVisible({ timeout: 30_000 });
  await incomingOverlay(pageB).getByRole('button', { name: 'Decline' }).click();
  await expect(incomingOverlay(pageB)).toBeHidden();
  await expect(panel(pageA)).toBeHidden({ timeout: 30_000 });
  await expect(callRow(pageA)).toHaveCount(2);
  await expect(callRow(pageB)).toHaveCount(2);
  await expect(callRow(pageA).nth(1)).toContainText('Declined');
  await expect(callRow(pageB).nth(1)).toContainText('Declined');
});

test('relay-only ICE still connects, through coturn', async ({ pageA, pageB, makeUser, callStack }) => {
  await pair(makeUser, callStack.hs.url, pageA, pageB);
  for (const page of [pageA, pageB]) {
    await callStats(page);
    await page.evaluate(() => (window as unknown as { __veyraTest: CallHooks }).__veyraTest.calls.setForceTurn(true));
  }
  await pageA.getByTestId('chat-header-action-voice').click();
  await expect(incomingOverlay(pageB)).toBeVisible({ timeout: 30_000 });
  await incomingOverlay(pageB).getByRole('button', { name: 'Answer' }).click();
  for (const page of [pageA, pageB]) {
    const stats = await expectAudioFlowing(page);
    expect(stats.iceTransportPolicy).toBe('relay');
    expect(stats.relayed).toBe(true);
  }
  await panel(pageA).getByRole('button', { name: 'End' }).click();
  await expect(panel(pageB)).toBeHidden({ timeout: 30_000 });
});

test('an unanswered call ends by itself after a minute on both sides', async ({ pageA, pageB, makeUser, callStack }) => {
  test.setTimeout(180_000);
  await pair(makeUser, callStack.hs.url, pageA, pageB);
  await pageA.getByTestId('chat-header-action-voice').click();
  await expect(incomingOverlay(pageB)).toBeVisible({ timeout: 30_000 });
  await expect(panel(pageA)).toBeHidden({ timeout: 90_000 });
  await expect(incomingOverlay(pageB)).toBeHidden({ timeout: 30_000 });
  await expect(callRow(pageA)).toContainText('No answer');
  await expect(callRow(pageB)).toContainText('Missed');
});
