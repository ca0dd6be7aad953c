// One chat's voice recorder: asks for the microphone, records in small
// pieces, counts the seconds, samples the loudness, and on stop hands the
// recording over to be sent. Leaving the room (or closing the chat) stops it
// and drops what was recorded; a microphone that arrives after that is
// released at once.
import {
  RECORDING_TIMESLICE_MS,
  buildWaveform,
  classifyMicrophoneError,
  effectiveRecordingType,
  pickRecordingType,
  voiceDurationMs,
  voiceFileName,
  type VoiceRecordingError,
} from './rules';

export interface VoiceRecordingState {
  isRecording: boolean;
  /** Whole seconds recorded so far. */
  elapsed: number;
  error: VoiceRecordingError | null;
  isStarting: boolean;
}

export const IDLE_VOICE_STATE: VoiceRecordingState = Object.freeze({ isRecording: false, elapsed: 0, error: null, isStarting: false }) as VoiceRecordingState;

export interface FinishedRecording {
  blob: Blob;
  type: string;
  name: string;
  durationMs: number;
  waveform: number[];
}

/** The part of a MediaRecorder used here. */
export interface RecorderLike {
  readonly mimeType: string;
  readonly state: string;
  ondataavailable: ((event: { data: Blob }) => void) | null;
  onstop: (() => void) | null;
  start(timeslice?: number): void;
  stop(): void;
}

/** Loudness of the live microphone (0 and up). */
export interface LevelMeter {
  level(): number;
  close(): void;
}

export interface VoiceEnv {
  getUserMedia?: (constraints: MediaStreamConstraints) => Promise<MediaStream>;
  createRecorder?: (stream: MediaStream, type: string | undefined) => RecorderLike;
  isTypeSupported?: (type: string) => boolean;
  createMeter?: (stream: MediaStream) => LevelMeter | null;
  now: () => number;
}

/** The web view's microphone and recorder. */
export function browserVoiceEnv(): VoiceEnv {
  const media = typeof navigator !== 'undefined' ? navigator.mediaDevices : undefined;
  const Recorder = typeof MediaRecorder !== 'undefined' ? MediaRecorder : undefined;
  return {
    getUserMedia: media?.getUserMedia ? (c) => media.getUserMedia(c) : undefined,
    createRecorder: Recorder ? (stream, type) => new Recorder(stream, type ? { mimeType: type } : undefined) as unknown as RecorderLike : undefined,
    isTypeSupported: Recorder?.isTypeSupported ? (type) => Recorder.isTypeSupported(type) : undefined,
    createMeter: createAnalyserMeter,
    now: () => Date.now(),
  };
}

function createAnalyserMeter(stream: MediaStream): LevelMeter | null {
  const Context = typeof AudioContext !== 'undefined' ? AudioContext : undefined;
  if (!Context) return null;
  try {
    const context = new Context();
    const source = context.createMediaStreamSource(stream);
    const analyser = context.createAnalyser();
    analyser.fftSize = 1024;
    source.connect(analyser);
    const buffer = new Float32Array(analyser.fftSize);
    return {
      level() {
        analyser.getFloatTimeDomainData(buffer);
        let sum = 0;
        for (const v of buffer) sum += v * v;
        return Math.sqrt(sum / buffer.length);
      },
      close() {
        source.disconnect();
        void context.close().catch(() => undefined);
      },
    };
  } catch {
    return null;
  }
}

function releaseStream(stream: MediaStream | null | undefined): void {
  for (const track of stream?.getTracks() ?? []) track.stop();
}

export class VoiceRecorder {
  private state: VoiceRecordingState = IDLE_VOICE_STATE;
  /** Counts attempts; a microphone answer for an older attempt is released. */
  private attempt = 0;
  private recorder: RecorderLike | null = null;
  private stream: MediaStream | null = null;
  private meter: LevelMeter | null = null;
  private ticker: ReturnType<typeof setInterval> | undefined;
  private discardOnStop = false;
  private startedAt = 0;
  private stoppedAt = 0;

  constructor(
    private readonly env: VoiceEnv,
    private readonly send: (recording: FinishedRecording) => Promise<unknown>,
    private readonly onChange: (state: VoiceRecordingState) => void = () => undefined,
  ) {}

  getState(): VoiceRecordingState {
    return this.state;
  }

  private set(patch: Partial<VoiceRecordingState>): void {
    this.state = { ...this.state, ...patch };
    this.onChange(this.state);
  }

  /** Starts a recording, or stops the running one and sends it. */
  async toggle(): Promise<void> {
    if (this.state.isRecording) {
      this.stop();
      return;
    }
    if (this.state.isStarting) return;
    const attempt = ++this.attempt;
    this.discardOnStop = false;
    this.set({ error: null, isStarting: true });
    const { getUserMedia, createRecorder } = this.env;
    if (!getUserMedia || !createRecorder) {
      this.set({ isStarting: false, error: 'unsupported' });
      return;
    }
    let stream: MediaStream;
    try {
      stream = await getUserMedia({ audio: true, video: false });
    } catch (err) {
      if (attempt === this.attempt) this.set({ isStarting: false, error: classifyMicrophoneError(err) });
      return;
    }
    if (attempt !== this.attempt) {
      releaseStream(stream);
      return;
    }
    const chosen = pickRecordingType(this.env.isTypeSupported);
    let recorder: RecorderLike;
    try {
      recorder = createRecorder(stream, chosen);
    } catch (err) {
      releaseStream(stream);
      this.set({ isStarting: false, error: classifyMicrophoneError(err) });
      return;
    }
    const pieces: Blob[] = [];
    const levels: number[] = [];
    const meter = this.env.createMeter?.(stream) ?? null;
    recorder.ondataavailable = (event) => {
      if (event.data && event.data.size > 0) pieces.push(event.data);
      if (meter) levels.push(meter.level());
    };
    recorder.onstop = () => this.finish(recorder, chosen, pieces, levels);
    this.recorder = recorder;
    this.stream = stream;
    this.meter = meter;
    try {
      recorder.start(RECORDING_TIMESLICE_MS);
    } catch (err) {
      this.release();
      this.set({ isStarting: false, error: classifyMicrophoneError(err) });
      return;
    }
    this.startedAt = this.env.now();
    this.ticker = setInterval(() => this.set({ elapsed: Math.floor((this.env.now() - this.startedAt) / 1000) }), 1000);
    this.set({ isRecording: true, isStarting: false, elapsed: 0 });
  }

  private stop(): void {
    this.stoppedAt = this.env.now();
    clearInterval(this.ticker);
    this.ticker = undefined;
    this.set({ isRecording: false, elapsed: 0 });
    const recorder = this.recorder;
    if (recorder && recorder.state !== 'inactive') {
      try {
        recorder.stop();
        return;
      } catch {
        /* fall through: nothing more will arrive */
      }
    }
    this.release();
  }

  private release(): void {
    releaseStream(this.stream);
    this.meter?.close();
    this.stream = null;
    this.meter = null;
    this.recorder = null;
  }

  private finish(recorder: RecorderLike, chosen: string | undefined, pieces: Blob[], levels: number[]): void {
    if (this.recorder === recorder) this.release();
    if (this.discardOnStop) return;
    const size = pieces.reduce((n, p) => n + p.size, 0);
    if (pieces.length === 0 || size === 0) {
      this.set({ elapsed: 0 });
      return;
    }
    const type = effectiveRecordingType(recorder.mimeType, chosen);
    const recording: FinishedRecording = {
      blob: new Blob(pieces, { type }),
      type,
      name: voiceFileName(type, this.env.now()),
      durationMs: voiceDurationMs((this.stoppedAt || this.env.now()) - this.startedAt),
      waveform: buildWaveform(levels),
    };
    this.send(recording).catch((err) => console.warn('Failed to send voice message:', err));
  }

  /** The room was left or the chat closed: stop without sending and let go of the microphone. */
  discard(): void {
    this.attempt += 1;
    this.discardOnStop = true;
    clearInterval(this.ticker);
    this.ticker = undefined;
    const recorder = this.recorder;
    if (recorder && recorder.state !== 'inactive') {
      try {
        recorder.stop();
      } catch {
        /* released below */
      }
    }
    this.release();
    this.state = IDLE_VOICE_STATE;
  }
}
