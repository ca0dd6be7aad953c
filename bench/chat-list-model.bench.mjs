// Chat-list model with 2,000 rooms built through the Matrix library's own room
// model: building the lists and the unread store when the client binds, and
// the cost of one new message (re-position of its room, new snapshot, the
// visible list re-ordered with pins and archive, the unread entry). The list
// screen's own render and repaint are measured by its browser benchmark.
// Prints one figure per line.
import { createServer } from 'vite';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('..', import.meta.url));
const ROOMS = 2_000;
const UPDATES = 200;

const server = await createServer({
  root,
  configFile: false,
  logLevel: 'error',
  server: { middlewareMode: true, hmr: false, ws: false },
  appType: 'custom',
  optimizeDeps: { noDiscovery: true, include: [] },
});

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const p95 = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length * 0.95)];

try {
  const fx = await server.ssrLoadModule('/src/app/system/matrix/testing/fixtures.ts');
  const { RoomListModel } = await server.ssrLoadModule('/src/app/system/state/rooms/roomListModel.ts');
  const { UnreadStore } = await server.ssrLoadModule('/src/app/system/state/unread/unreadStore.ts');
  const { bindUnreadModel } = await server.ssrLoadModule('/src/app/system/state/unread/unreadModel.ts');
  const { orderChatList } = await server.ssrLoadModule('/src/app/features/chat-list/rules.ts');
  const { DMRoomMap } = await server.ssrLoadModule('/src/app/system/matrix/direct/dmRoomMap.ts');

  const client = fx.makeClient();
  const ids = [];
  let ts = 1_700_000_000_000;
  for (let i = 0; i < ROOMS; i++) {
    const id = `!room${i}:example.org`;
    const direct = i % 5 < 3;
    const members = direct
      ? [{ userId: fx.ME }, { userId: `@user${i}:example.org` }]
      : [{ userId: fx.ME }, { userId: `@a${i}:example.org` }, { userId: `@b${i}:example.org` }];
    const timeline = Array.from({ length: 3 }, (_, k) => fx.messageEvent(id, { ts: (ts += 1000 + (k % 3)), sender: members[1].userId, body: `message ${k}` }));
    await fx.makeRoom(client, { id, myMembership: 'join', name: direct ? undefined : `Group ${i}`, members, timeline });
    ids.push(id);
  }
  fx.setAccountData(client, 'm.direct', Object.fromEntries(ids.filter((_, i) => i % 5 < 3).map((id, i) => [`@user${i}:example.org`, [id]])));
  DMRoomMap.makeShared(client);

  const buildTimes = [];
  for (let run = 0; run < 15; run++) {
    const model = new RoomListModel();
    const start = performance.now();
    const unbind = model.bind(client);
    buildTimes.push(performance.now() - start);
    unbind();
  }

  const unreadTimes = [];
  for (let run = 0; run < 15; run++) {
    const store = new UnreadStore();
    const start = performance.now();
    const unbind = bindUnreadModel(client, store);
    unreadTimes.push(performance.now() - start);
    unbind();
  }

  const model = new RoomListModel();
  model.bind(client);
  const store = new UnreadStore();
  bindUnreadModel(client, store);
  const archived = new Set(ids.filter((_, i) => i % 17 === 0));
  const pinned = ids.filter((_, i) => i % 97 === 0);
  const nameOf = (roomId) => client.getRoom(roomId)?.name ?? '';

  const updateTimes = [];
  for (let n = 0; n < UPDATES; n++) {
    const id = ids[(n * 7919) % ids.length];
    const room = client.getRoom(id);
    const event = fx.messageEvent(id, { ts: (ts += 1000), sender: '@someone:example.org', body: 'new' });
    // The library's own work on the event is not ours; time what the lists do with it.
    model.flush();
    room.setUnreadNotificationCount('total', n + 1);
    await room.addLiveEvents([event], { addToState: false });
    const sdkDone = performance.now();
    model.flush();
    const snapshot = model.getSnapshot();
    const rows = orderChatList(snapshot.directIds, { searchText: '', archiveView: false, archivedIds: archived, pinnedIds: pinned, nameOf });
    const end = performance.now();
    if (rows.length === 0) throw new Error('empty list');
    updateTimes.push(end - sdkDone);
  }

  console.log(`chat-list model, ${ROOMS} rooms: build lists on bind, median ${median(buildTimes).toFixed(2)} ms`);
  console.log(`chat-list model, ${ROOMS} rooms: build unread store on bind, median ${median(unreadTimes).toFixed(2)} ms`);
  console.log(`chat-list model, ${ROOMS} rooms: one new message (re-position + snapshot + visible order), median ${median(updateTimes).toFixed(3)} ms (goal <= 1 ms of the 4 ms update)`);
  console.log(`chat-list model, ${ROOMS} rooms: one new message, p95 ${p95(updateTimes).toFixed(3)} ms`);
  if (median(updateTimes) > 1) process.exitCode = 1;
} finally {
  await server.close();
}
