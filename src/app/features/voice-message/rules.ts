// The rules of voice recording: which recording type to ask for, the file
// name and length sent, the loudness samples, and how microphone failures
// are told apart.

export type VoiceRecordingError = 'permission' | 'no_device' | 'unsupported';

export const VOICE_ERROR_TEXT_KEYS: Readonly<Record<VoiceRecordingError, string>> = {
  permission: 'media.voice_error_permission',
  no_device: 'media.voice_error_no_device',
  unsupported: 'media.voice_error_unsupported',
};

/** Recording types in order of preference. */
export const RECORDING_TYPES: readonly string[] = ['audio/webm;codecs=opus', 'audio/ogg;codecs=opus', 'audio/mp4'];
export const DEFAULT_RECORDING_TYPE = 'audio/webm';
/** The recorder hands over a piece this often. */
export const RECORDING_TIMESLICE_MS = 100;

/** The first supported recording type, or undefined for the recorder's own default. */
export function pickRecordingType(isTypeSupported: ((type: string) => boolean) | undefined): string | undefined {
  if (!isTypeSupported) return undefined;
  return RECORDING_TYPES.find((type) => {
    try {
      return isTypeSupported(type);
    } catch {
      return false;
    }
  });
}

/** The type the recording is sent as: what the recorder reports, else the one asked for, else "audio/webm". */
export function effectiveRecordingType(recorderType: string | undefined, chosen: string | undefined): string {
  return recorderType || chosen || DEFAULT_RECORDING_TYPE;
}

export function voiceFileExtension(type: string): 'webm' | 'm4a' | 'ogg' {
  if (type.includes('webm')) return 'webm';
  if (type.includes('mp4')) return 'm4a';
  return 'ogg';
}

export function voiceFileName(type: string, nowMs: number): string {
  return `voice-message-${nowMs}.${voiceFileExtension(type)}`;
}

/** The length sent: the recording time to the nearest whole second, in ms (2.6 s → 3,000). */
export function voiceDurationMs(elapsedMs: number): number {
  return Math.round(Math.max(0, elapsedMs) / 1000) * 1000;
}

/** Which microphone failure an error of getUserMedia (or of the recorder) is. */
export function classifyMicrophoneError(err: unknown): VoiceRecordingError {
  const name = err instanceof Error || (typeof err === 'object' && err !== null) ? String((err as { name?: unknown }).name ?? '') : '';
  if (name === 'NotAllowedError' || name === 'PermissionDeniedError' || name === 'SecurityError') return 'permission';
  if (name === 'NotFoundError' || name === 'DevicesNotFoundError' || name === 'OverconstrainedError' || name === 'ConstraintNotSatisfiedError') return 'no_device';
  return 'unsupported';
}

/** Minutes and two-digit seconds of a whole number of seconds. */
export function formatElapsed(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
}

/** Samples in a sent waveform. */
export const WAVEFORM_SAMPLES = 100;

/**
 * The waveform sent with a voice message: `levels` (loudness per recorded
 * piece, any scale) averaged into at most `samples` buckets and scaled so the
 * loudest is 1024; silence stays 0.
 */
export function buildWaveform(levels: readonly number[], samples = WAVEFORM_SAMPLES): number[] {
  const clean = levels.map((v) => (Number.isFinite(v) && v > 0 ? v : 0));
  if (clean.length === 0) return [];
  const count = Math.min(samples, clean.length);
  const buckets: number[] = [];
  for (let b = 0; b < count; b++) {
    const from = Math.floor((b * clean.length) / count);
    const to = Math.max(from + 1, Math.floor(((b + 1) * clean.length) / count));
    let sum = 0;
    for (let i = from; i < to; i++) sum += clean[i];
    buckets.push(sum / (to - from));
  }
  const max = Math.max(...buckets);
  return buckets.map((v) => (max > 0 ? Math.round((v / max) * 1024) : 0));
}
