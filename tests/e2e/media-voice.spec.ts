// A voice message recorded from Chromium's fake microphone in an encrypted
// chat: the strip counts the seconds, the message arrives with its length
// and waveform in an encrypted file record, and it plays on the other side.
import { CHROMIUM_ARGS, CHROMIUM_PATH } from './fixtures/browser';
import { clearContent, encryptedPair } from './fixtures/media';
import { expectAccessible, keepScreenshot } from './fixtures/screens';
import { expect, test } from './fixtures/test';

test.use({
  launchOptions: {
    executablePath: CHROMIUM_PATH,
    args: [...CHROMIUM_ARGS, '--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream', '--autoplay-policy=no-user-gesture-required'],
  },
});

test('alice records a voice message; bob receives it with its length and it plays', async ({ pageA, pageB, makeUser, hs }) => {
  const { roomId } = await encryptedPair(pageA, pageB, makeUser, hs.url);

  await pageA.getByRole('button', { name: 'Record voice message' }).click();
  const strip = pageA.getByTestId('recording-strip');
  await expect(strip).toContainText('Recording... tap the microphone to send');
  await expect(pageA.getByRole('textbox', { name: 'Type a message...' })).toHaveCount(0);
  await keepScreenshot(pageA, 'voice-recording');
  await expectAccessible(pageA, '[data-testid="composer"]');
  await expect(pageA.getByTestId('recording-elapsed')).toHaveText('0:02', { timeout: 15_000 });
  await pageA.getByRole('button', { name: 'Stop recording and send' }).click();
  await expect(strip).toHaveCount(0);

  const voice = pageB.getByTestId('voice-message');
  await expect(voice.getByTestId('audio-duration')).toHaveText(/^0:0\d$/, { timeout: 30_000 });
  const audio = voice.locator('audio');
  await expect(audio).toHaveAttribute('src', /^blob:/);
  await audio.evaluate((el: HTMLAudioElement) => el.play());
  await expect.poll(() => audio.evaluate((el: HTMLAudioElement) => el.currentTime), { timeout: 15_000 }).toBeGreaterThan(0);
  expect(await audio.evaluate((el: HTMLAudioElement) => el.error)).toBeNull();

  const body = await voice.evaluate(() => document.querySelector('[data-testid="voice-message"]')?.closest('[data-testid="message-bubble"]')?.textContent ?? '');
  expect(body).not.toMatch(/voice-message-\d+/);
  const events = await pageB.evaluate((id) => window.__veyraClient!.getRoom(id)!.getLiveTimeline().getEvents().map((e) => e.getContent().body as string), roomId);
  const name = events.find((b) => typeof b === 'string' && /^voice-message-\d+\.(webm|ogg|m4a)$/.test(b))!;
  const { content } = (await clearContent(pageB, roomId, name))!;
  expect(content.url).toBeUndefined();
  expect(content).toMatchObject({ msgtype: 'm.audio', 'org.matrix.msc3245.voice': {}, file: { v: 'v2' }, info: { mimetype: expect.stringMatching(/^audio\//) } });
  // At least the two seconds the strip counted, in whole seconds, and as the bubble shows it.
  const duration = (content['org.matrix.msc1767.audio'] as { duration: number; waveform: number[] }).duration;
  expect(duration).toBeGreaterThanOrEqual(2000);
  expect(duration % 1000).toBe(0);
  expect((content.info as { duration: number }).duration).toBe(duration);
  await expect(voice.getByTestId('audio-duration')).toHaveText(`0:0${duration / 1000}`);
  const waveform = (content['org.matrix.msc1767.audio'] as { waveform: number[] }).waveform;
  expect(waveform.length).toBeGreaterThan(0);
  expect(Math.max(...waveform)).toBe(1024);
});
