// Timeline snapshot cost: `processTimelineEvents` over 5,000 synthetic
// events of a busy room (messages, replies, edits, reactions, poll votes,
// calls, membership, redactions). Goal: at most 15 ms.
// Prints one figure per line.
import { createServer } from 'vite';
import { MatrixEvent } from 'matrix-js-sdk';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('..', import.meta.url));
const EVENTS = 5_000;
const RUNS = 60;

function syntheticEvents(n) {
  const users = Array.from({ length: 12 }, (_, i) => `@user${i}:example.org`);
  const events = [];
  let ts = 1_700_000_000_000;
  const messageIds = [];
  for (let i = 0; events.length < n; i++) {
    ts += 7_000;
    const sender = users[i % users.length];
    const id = `$ev${i}:example.org`;
    const pick = i % 20;
    let type = 'm.room.message';
    let content;
    if (pick < 11 || messageIds.length < 5) {
      content = { msgtype: 'm.text', body: `message ${i} with some text to read` };
      if (i % 7 === 0) content = { msgtype: 'm.text', body: `> <${sender}> quoted\n\nreply ${i}`, 'm.relates_to': { 'm.in_reply_to': { event_id: messageIds.at(-1) } } };
      messageIds.push(id);
    } else if (pick < 15) {
      type = 'm.reaction';
      content = { 'm.relates_to': { rel_type: 'm.annotation', event_id: messageIds.at(-1 - (i % 5)), key: ['👍', '❤️', '😂'][i % 3] } };
    } else if (pick === 15) {
      content = { msgtype: 'm.text', body: '* edited', 'm.new_content': { msgtype: 'm.text', body: 'edited' }, 'm.relates_to': { rel_type: 'm.replace', event_id: messageIds.at(-1) } };
    } else if (pick === 16) {
      type = 'org.matrix.msc3381.poll.response';
      content = { 'm.relates_to': { rel_type: 'm.reference', event_id: messageIds.at(-2) }, 'org.matrix.msc3381.poll.response': { answers: ['a'] } };
    } else if (pick === 17) {
      type = ['m.call.invite', 'm.call.answer', 'm.call.hangup'][i % 3];
      content = { call_id: `call${Math.floor(i / 60)}`, version: '1', offer: { type: 'offer', sdp: 'v=0\r\nm=audio 9' } };
    } else if (pick === 18) {
      type = 'm.room.member';
      content = { membership: 'join', displayname: `User ${i}` };
    } else {
      type = 'm.room.redaction';
      content = { redacts: messageIds.at(-3) };
    }
    events.push(
      new MatrixEvent({
        type,
        content,
        event_id: id,
        sender,
        origin_server_ts: ts,
        room_id: '!bench:example.org',
        ...(type === 'm.room.member' ? { state_key: sender } : {}),
      }),
    );
  }
  return events;
}

const server = await createServer({
  root,
  configFile: false,
  logLevel: 'error',
  server: { middlewareMode: true, hmr: false, ws: false },
  appType: 'custom',
  optimizeDeps: { noDiscovery: true, include: [] },
});
try {
  const { processTimelineEvents } = await server.ssrLoadModule('/src/app/entities/message/timeline.ts');
  const events = syntheticEvents(EVENTS);
  const room = { getLiveTimeline: () => ({ getEvents: () => events }) };

  for (let i = 0; i < 20; i++) processTimelineEvents(room);
  const times = [];
  let rows = 0;
  for (let i = 0; i < RUNS; i++) {
    const start = performance.now();
    rows = processTimelineEvents(room).messages.length;
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  const p95 = times[Math.floor(times.length * 0.95)];
  console.log(`processTimelineEvents ${EVENTS} events, median: ${median.toFixed(2)} ms (goal <= 15 ms, ${rows} rows)`);
  console.log(`processTimelineEvents ${EVENTS} events, p95: ${p95.toFixed(2)} ms`);
  if (median > 15) process.exitCode = 1;
} finally {
  await server.close();
}
