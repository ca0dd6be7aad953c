// A homeserver that advertises no MatrixRTC transport (the run's own
// server): joining a running conference fails with the reason next to the
// button, and nothing is published or exchanged.
import { hsRequest } from './fixtures/api';
import { createRoom, openRoom, sendState } from './fixtures/rooms';
import { signIn } from './fixtures/session';
import { expect, test } from './fixtures/test';

test('without an advertised transport the join fails and sends nothing', async ({ pageA, makeUser, hs }) => {
  const alice = await makeUser('alice', { displayname: 'Alice' });
  const bob = await makeUser('bob', { displayname: 'Bob' });
  const roomId = await createRoom(hs.url, bob, { name: 'No SFU', join: [alice] });
  // Bob's client (elsewhere) runs a conference in the room.
  await sendState(hs.url, bob, roomId, 'org.matrix.msc3401.call', { 'm.intent': 'm.prompt', 'm.type': 'm.voice' }, 'c0ffee00c0ffee00c0ffee00c0ffee00');
  await sendState(hs.url, bob, roomId, 'org.matrix.msc3401.call.member', {
    'm.calls': [{ 'm.call_id': 'c0ffee00c0ffee00c0ffee00c0ffee00', 'm.devices': [{ device_id: 'BOBDEV', session_id: 's', expires_ts: Date.now() + 600_000, feeds: [] }] }],
  }, bob.userId);

  const requests: string[] = [];
  const logged: string[] = [];
  pageA.on('console', (msg) => logged.push(msg.text()));
  pageA.on('request', (req) => requests.push(`${req.method()} ${new URL(req.url()).pathname}`));
  await signIn(pageA, hs.url, alice);
  await openRoom(pageA, roomId);
  const banner = pageA.getByTestId('conference-banner');
  await expect(banner.getByTestId('conference-banner-count')).toHaveText('1/12');
  await banner.getByRole('button', { name: 'Join' }).click();
  await expect(banner.getByRole('alert')).toHaveText('Failed to join the conference');
  await expect(pageA.getByTestId('conference-panel')).toHaveCount(0);
  expect(logged.some((line) => line.includes('No MatrixRTC transport advertised by the homeserver'))).toBe(true);

  // Both discovery paths were asked; no OpenID token, no state event followed.
  expect(requests).toEqual(expect.arrayContaining(['GET /_matrix/client/v1/rtc/transports', 'GET /_matrix/client/unstable/org.matrix.msc4143/rtc/transports']));
  expect(requests.filter((r) => r.includes('/openid/') || r.startsWith('PUT') && r.includes('/state/'))).toEqual([]);
  const own = await hsRequest(hs.url, alice, 'GET', `/_matrix/client/v3/rooms/${encodeURIComponent(roomId)}/state/org.matrix.msc3401.call.member/${encodeURIComponent(alice.userId)}`);
  expect(own.status).toBe(404);
});
