#!/usr/bin/env node
// Writes the two alert sounds of the web client, public/sound/alert-message.ogg
// and public/sound/alert-invite.ogg: short chimes synthesised here and encoded
// to Ogg Vorbis with the system's GStreamer (the encoder runs through a tiny C
// program built on the fly, since gst-launch is not always installed).
//
//   node tools/alert-sounds/make.mjs
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const RATE = 44_100;

/** A chime: each note a decaying sine with a soft attack and one overtone. */
function chime(notes) {
  const length = Math.max(...notes.map((n) => n.at + n.length));
  const samples = new Float32Array(Math.ceil(length * RATE));
  for (const { at, length: noteLength, freq, gain } of notes) {
    const start = Math.floor(at * RATE);
    const count = Math.floor(noteLength * RATE);
    for (let i = 0; i < count && start + i < samples.length; i++) {
      const t = i / RATE;
      const attack = Math.min(1, t / 0.008);
      const decay = Math.exp(-t * 7);
      const tone = Math.sin(2 * Math.PI * freq * t) + 0.25 * Math.sin(2 * Math.PI * freq * 2 * t);
      samples[start + i] += gain * attack * decay * tone;
    }
  }
  return samples;
}

function wav(samples) {
  const data = Buffer.alloc(samples.length * 2);
  samples.forEach((s, i) => data.writeInt16LE(Math.round(Math.max(-1, Math.min(1, s)) * 32_000), i * 2));
  const header = Buffer.alloc(44);
  header.write('RIFF', 0);
  header.writeUInt32LE(36 + data.length, 4);
  header.write('WAVEfmt ', 8);
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20);
  header.writeUInt16LE(1, 22);
  header.writeUInt32LE(RATE, 24);
  header.writeUInt32LE(RATE * 2, 28);
  header.writeUInt16LE(2, 32);
  header.writeUInt16LE(16, 34);
  header.write('data', 36);
  header.writeUInt32LE(data.length, 40);
  return Buffer.concat([header, data]);
}

const ENCODER = String.raw`
typedef void GstElement; typedef void GstBus; typedef void GstMessage; typedef void GError;
extern void gst_init(int*, char***);
extern GstElement* gst_parse_launch(const char*, GError**);
extern int gst_element_set_state(GstElement*, int);
extern GstBus* gst_element_get_bus(GstElement*);
extern GstMessage* gst_bus_timed_pop_filtered(GstBus*, unsigned long long, int);
extern void gst_object_unref(void*);
extern void gst_mini_object_unref(void*);
#include <stdio.h>
int main(int argc, char** argv) {
  char pipeline[4096];
  gst_init(&argc, &argv);
  snprintf(pipeline, sizeof pipeline,
    "filesrc location=\"%s\" ! wavparse ! audioconvert ! vorbisenc quality=0.5 ! oggmux ! filesink location=\"%s\"", argv[1], argv[2]);
  GstElement* p = gst_parse_launch(pipeline, 0);
  if (!p) return 2;
  gst_element_set_state(p, 4 /* PLAYING */);
  /* Waits for the end of the stream or an error; the caller checks the file. */
  gst_bus_timed_pop_filtered(gst_element_get_bus(p), (unsigned long long)-1, (1 << 0) | (1 << 1) /* EOS | ERROR */);
  gst_element_set_state(p, 1 /* NULL */);
  return 0;
}
`;

const SOUNDS = {
  // Two rising notes.
  'alert-message.ogg': chime([
    { at: 0, length: 0.5, freq: 880, gain: 0.45 },
    { at: 0.11, length: 0.55, freq: 1318.5, gain: 0.4 },
  ]),
  // Three notes of a major chord, a little slower.
  'alert-invite.ogg': chime([
    { at: 0, length: 0.5, freq: 659.25, gain: 0.4 },
    { at: 0.14, length: 0.5, freq: 830.6, gain: 0.38 },
    { at: 0.28, length: 0.7, freq: 987.77, gain: 0.36 },
  ]),
};

const work = mkdtempSync(join(tmpdir(), 'veyra-sounds-'));
try {
  writeFileSync(join(work, 'encode.c'), ENCODER);
  execFileSync('cc', ['-O1', '-o', join(work, 'encode'), join(work, 'encode.c'), '/usr/lib/x86_64-linux-gnu/libgstreamer-1.0.so.0']);
  const out = join(root, 'public/sound');
  mkdirSync(out, { recursive: true });
  for (const [name, samples] of Object.entries(SOUNDS)) {
    const source = join(work, `${name}.wav`);
    writeFileSync(source, wav(samples));
    const target = join(out, name);
    execFileSync(join(work, 'encode'), [source, target], { stdio: 'inherit' });
    const head = readFileSync(target).subarray(0, 64).toString('latin1');
    if (!head.startsWith('OggS') || !head.includes('vorbis')) throw new Error(`encoding ${name} failed`);
    console.log(`wrote public/sound/${name}`);
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
