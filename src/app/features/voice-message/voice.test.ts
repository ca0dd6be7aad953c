import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { buildWaveform, classifyMicrophoneError, pickRecordingType, voiceDurationMs, voiceFileName } from './rules';
import { VoiceRecorder, type FinishedRecording, type RecorderLike, type VoiceEnv } from './voiceRecorder';

describe('voice rules', () => {
  it.each([
    [['audio/webm;codecs=opus', 'audio/mp4'], 'audio/webm;codecs=opus'],
    [['audio/ogg;codecs=opus', 'audio/mp4'], 'audio/ogg;codecs=opus'],
    [['audio/mp4'], 'audio/mp4'],
    [[], undefined],
  ] as [string[], string | undefined][])('with %j supported the recorder is asked for %s', (supported, expected) => {
    expect(pickRecordingType((t) => supported.includes(t))).toBe(expected);
  });

  it.each([
    ['audio/webm;codecs=opus', 'voice-message-42.webm'],
    ['audio/mp4', 'voice-message-42.m4a'],
    ['audio/ogg;codecs=opus', 'voice-message-42.ogg'],
  ])('a %s recording is named %s', (type, name) => {
    expect(voiceFileName(type, 42)).toBe(name);
  });

  it.each([
    [2600, 3000],
    [2400, 2000],
    [400, 0],
    [61_500, 62_000],
  ])('%s ms of recording is sent as %s', (elapsed, duration) => {
    expect(voiceDurationMs(elapsed)).toBe(duration);
  });

  it.each([
    [new DOMException('denied', 'NotAllowedError'), 'permission'],
    [new DOMException('insecure', 'SecurityError'), 'permission'],
    [new DOMException('none', 'NotFoundError'), 'no_device'],
    [{ name: 'OverconstrainedError' }, 'no_device'],
    [new DOMException('busy', 'NotReadableError'), 'unsupported'],
    ['weird', 'unsupported'],
  ])('%s is told as %s', (err, kind) => {
    expect(classifyMicrophoneError(err)).toBe(kind);
  });

  it('scales the loudest part of the waveform to 1024 and averages long recordings into 100 samples', () => {
    expect(buildWaveform([0.1, 0.2, 0.4])).toEqual([256, 512, 1024]);
    expect(buildWaveform(Array.from({ length: 1000 }, (_, i) => (i < 500 ? 0 : 1)))).toHaveLength(100);
    expect(buildWaveform([0, 0])).toEqual([0, 0]);
    expect(buildWaveform([])).toEqual([]);
  });
});

class FakeRecorder implements RecorderLike {
  state = 'inactive';
  ondataavailable: ((event: { data: Blob }) => void) | null = null;
  onstop: (() => void) | null = null;
  constructor(readonly mimeType: string, private readonly data: Blob[]) {}
  start() {
    this.state = 'recording';
  }
  stop() {
    this.state = 'inactive';
    queueMicrotask(() => {
      for (const d of this.data) this.ondataavailable?.({ data: d });
      this.onstop?.();
    });
  }
}

function setup(opts: { pieces?: Blob[]; getUserMedia?: VoiceEnv['getUserMedia'] } = {}) {
  let now = 1_000_000;
  const tracks = [{ stop: vi.fn() }];
  const stream = { getTracks: () => tracks } as unknown as MediaStream;
  const recorders: FakeRecorder[] = [];
  const env: VoiceEnv = {
    getUserMedia: opts.getUserMedia ?? vi.fn(async () => stream),
    createRecorder: (_s, type) => {
      const r = new FakeRecorder(type ?? '', opts.pieces ?? [new Blob(['opus-data'])]);
      recorders.push(r);
      return r;
    },
    isTypeSupported: (t) => t === 'audio/webm;codecs=opus',
    now: () => now,
  };
  const sent: FinishedRecording[] = [];
  const recorder = new VoiceRecorder(env, async (r) => void sent.push(r));
  return { recorder, env, sent, tracks, recorders, advance: (ms: number) => void (now += ms) };
}

describe('voice recorder', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('records, counts seconds, and on stop sends the recording with its length rounded to the second', async () => {
    const { recorder, sent, tracks, advance } = setup();
    await recorder.toggle();
    expect(recorder.getState()).toMatchObject({ isRecording: true, elapsed: 0 });
    advance(1000);
    vi.advanceTimersByTime(1000);
    expect(recorder.getState().elapsed).toBe(1);
    advance(1600);
    await recorder.toggle();
    await vi.runAllTimersAsync();
    expect(recorder.getState()).toMatchObject({ isRecording: false, elapsed: 0 });
    expect(sent).toHaveLength(1);
    expect(sent[0]).toMatchObject({ durationMs: 3000, type: 'audio/webm;codecs=opus' });
    expect(sent[0].name).toMatch(/^voice-message-\d+\.webm$/);
    expect(tracks[0].stop).toHaveBeenCalled();
  });

  it('sends nothing for an empty recording', async () => {
    const { recorder, sent } = setup({ pieces: [new Blob([])] });
    await recorder.toggle();
    await recorder.toggle();
    await vi.runAllTimersAsync();
    expect(sent).toEqual([]);
  });

  it('leaving the room while recording sends nothing and releases the microphone', async () => {
    const { recorder, sent, tracks } = setup();
    await recorder.toggle();
    recorder.discard();
    await vi.runAllTimersAsync();
    expect(sent).toEqual([]);
    expect(tracks[0].stop).toHaveBeenCalled();
  });

  it('a microphone granted after the room was left is released at once, and starting twice asks once', async () => {
    let grant!: (s: MediaStream) => void;
    const getUserMedia = vi.fn(() => new Promise<MediaStream>((resolve) => (grant = resolve)));
    const { recorder, recorders } = setup({ getUserMedia });
    const first = recorder.toggle();
    void recorder.toggle();
    expect(getUserMedia).toHaveBeenCalledTimes(1);
    recorder.discard();
    const stop = vi.fn();
    grant({ getTracks: () => [{ stop }] } as unknown as MediaStream);
    await first;
    expect(stop).toHaveBeenCalled();
    expect(recorders).toHaveLength(0);
    expect(recorder.getState().isRecording).toBe(false);
  });

  it.each([
    ['a refused microphone', new DOMException('no', 'NotAllowedError'), 'permission'],
    ['no microphone', new DOMException('no', 'NotFoundError'), 'no_device'],
  ])('%s is reported, never a silent start', async (_name, err, kind) => {
    const { recorder } = setup({ getUserMedia: async () => Promise.reject(err) });
    await recorder.toggle();
    expect(recorder.getState()).toMatchObject({ isRecording: false, isStarting: false, error: kind });
  });

  it('a web view without microphone capture says so', async () => {
    const recorder = new VoiceRecorder({ now: () => 0 }, async () => undefined);
    await recorder.toggle();
    expect(recorder.getState().error).toBe('unsupported');
  });
});
