// Media message content: what is sent for a file, a picture, a video or a
// voice message, and what a received content may be drawn as. Received
// content is hostile: every field is checked before it is used.
import { isRecord } from '../../shared/utils/values';
import { parseMxc } from '../../system/matrix';
import { parseEncryptedFile, type EncryptedFileInfo, type ParsedEncryptedFile } from './attachmentCrypto';

export const VOICE_KEY = 'org.matrix.msc3245.voice';
export const AUDIO_KEY = 'org.matrix.msc1767.audio';
export const EVENT_STICKER = 'm.sticker';

export type MediaMsgtype = 'm.image' | 'm.video' | 'm.audio' | 'm.file';

/** The msgtype a file of this type is sent as. */
export function msgtypeForMimeType(type: string): MediaMsgtype {
  if (type.startsWith('image/')) return 'm.image';
  if (type.startsWith('video/')) return 'm.video';
  if (type.startsWith('audio/')) return 'm.audio';
  return 'm.file';
}

/** Where the uploaded bytes are: a plain MXC URI, or the encrypted-file record of an encrypted room. */
export type MediaSource = { mxc: string; encryption?: EncryptedFileInfo };

function placeSource(content: Record<string, unknown>, source: MediaSource): void {
  if (source.encryption) content.file = { ...source.encryption, url: source.mxc };
  else content.url = source.mxc;
}

export interface MediaContentInput {
  name: string;
  mimetype: string;
  size: number;
  source: MediaSource;
  /** Pixel size of a picture or video, when it could be read. */
  width?: number;
  height?: number;
  /** Length of a video in ms, when it could be read. */
  durationMs?: number;
}

/** The `m.room.message` content of a sent file. No thumbnail is made or sent. */
export function buildMediaContent(input: MediaContentInput): Record<string, unknown> {
  const msgtype = msgtypeForMimeType(input.mimetype);
  const info: Record<string, unknown> = { mimetype: input.mimetype, size: input.size };
  if ((msgtype === 'm.image' || msgtype === 'm.video') && input.width !== undefined && input.height !== undefined) {
    info.w = input.width;
    info.h = input.height;
  }
  if (msgtype === 'm.video' && input.durationMs !== undefined) info.duration = input.durationMs;
  const content: Record<string, unknown> = { msgtype, body: input.name, filename: input.name, info };
  placeSource(content, input.source);
  return content;
}

export interface VoiceContentInput {
  name: string;
  mimetype: string;
  size: number;
  source: MediaSource;
  durationMs: number;
  /** Loudness samples 0–1024. */
  waveform?: readonly number[];
}

/** The content of a voice message: an audio message marked as voice, with its length (and waveform). */
export function buildVoiceContent(input: VoiceContentInput): Record<string, unknown> {
  const audio: Record<string, unknown> = { duration: input.durationMs };
  if (input.waveform && input.waveform.length > 0) audio.waveform = [...input.waveform];
  const content: Record<string, unknown> = {
    msgtype: 'm.audio',
    body: input.name,
    info: { mimetype: input.mimetype, size: input.size, duration: input.durationMs },
    [AUDIO_KEY]: audio,
    [VOICE_KEY]: {},
  };
  placeSource(content, input.source);
  return content;
}

export type MediaKind = 'image' | 'video' | 'audio' | 'voice' | 'file' | 'sticker';

/** What a received content offers to draw, every value checked. */
export interface MediaContentView {
  /** None: the content has no media part. */
  kind: MediaKind | null;
  body: string;
  filename?: string;
  mimetype?: string;
  size?: number;
  width?: number;
  height?: number;
  durationMs?: number;
  /** The plain MXC URI (unencrypted media). */
  mxc?: string;
  /** A thumbnail's MXC URI from `info.thumbnail_url`. */
  thumbnailMxc?: string;
  /** The content carries a `file` record and no `url`. */
  isEncrypted: boolean;
  /** The checked record; null when it is encrypted but the record is unusable. */
  file: ParsedEncryptedFile | null;
  /** Loudness samples 0–1024 of a voice message. */
  waveform?: number[];
}

/** Sizes and lengths beyond these are not believed. */
const MAX_PIXELS = 100_000;
const MAX_DURATION_MS = 7 * 24 * 3600 * 1000;
export const MAX_WAVEFORM_SAMPLES = 200;

function count(value: unknown, max: number): number | undefined {
  return typeof value === 'number' && Number.isFinite(value) && value >= 0 && value <= max ? value : undefined;
}

function text(value: unknown): string | undefined {
  return typeof value === 'string' ? value : undefined;
}

/** A waveform of at most `MAX_WAVEFORM_SAMPLES` samples, each a whole number from 0 to 1024; none when unusable. */
export function parseWaveform(value: unknown): number[] | undefined {
  if (!Array.isArray(value) || value.length === 0) return undefined;
  const samples: number[] = [];
  const step = Math.max(1, value.length / MAX_WAVEFORM_SAMPLES);
  for (let i = 0; i < value.length && samples.length < MAX_WAVEFORM_SAMPLES; i += step) {
    const v = value[Math.floor(i)];
    if (typeof v !== 'number' || !Number.isFinite(v)) return undefined;
    samples.push(Math.round(Math.min(1024, Math.max(0, v))));
  }
  return samples;
}

function kindOf(eventType: string, content: Record<string, unknown>): MediaKind | null {
  if (eventType === EVENT_STICKER) return 'sticker';
  switch (content.msgtype) {
    case 'm.image':
      return 'image';
    case 'm.video':
      return 'video';
    case 'm.audio':
      return content[VOICE_KEY] !== undefined ? 'voice' : 'audio';
    case 'm.file':
      return 'file';
    default:
      return null;
  }
}

/** Reads the media part of a (possibly edited) content. Never throws. */
export function readMediaContent(content: unknown, eventType = 'm.room.message'): MediaContentView {
  const c = isRecord(content) ? content : {};
  const kind = kindOf(eventType, c);
  const body = text(c.body) ?? '';
  const view: MediaContentView = { kind, body, isEncrypted: false, file: null };
  if (kind === null) return view;
  const info = isRecord(c.info) ? c.info : {};
  const audio = isRecord(c[AUDIO_KEY]) ? c[AUDIO_KEY] : {};
  view.filename = text(c.filename);
  view.mimetype = text(info.mimetype);
  view.size = count(info.size, Number.MAX_SAFE_INTEGER);
  const w = count(info.w, MAX_PIXELS);
  const h = count(info.h, MAX_PIXELS);
  if (w && h) {
    view.width = w;
    view.height = h;
  }
  view.durationMs = count(info.duration, MAX_DURATION_MS) ?? count(audio.duration, MAX_DURATION_MS);
  if (kind === 'voice') view.waveform = parseWaveform(audio.waveform);

  if (c.url === undefined && c.file !== undefined) {
    view.isEncrypted = true;
    view.file = parseEncryptedFile(c.file);
  } else if (parseMxc(c.url)) {
    view.mxc = c.url as string;
  }
  if (parseMxc(info.thumbnail_url)) view.thumbnailMxc = info.thumbnail_url as string;
  return view;
}

/** Whether the content names any bytes that could be fetched. */
export function hasMediaSource(view: MediaContentView): boolean {
  return view.isEncrypted ? view.file !== null : view.mxc !== undefined;
}
