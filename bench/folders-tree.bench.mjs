#!/usr/bin/env node
// The folder tree with 10 × 10 × 10 folders (1,110) and 2,000 chats built
// through the Matrix library's own room model: building the folder view the
// sidebar draws (index, then the rows with every folder open, rooms ordered by
// activity), and moving one chat from one folder to another through the
// store, with the account-data saver listening as in the page.
// Prints one figure per line.
import { createServer } from 'vite';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('..', import.meta.url));
const ROOMS = 2_000;
const FAN_OUT = 10;
const BUILDS = 30;
const MOVES = 300;
const GOALS = { buildMs: 20, moveMs: 4 };

// The project's configuration: the store reads its texts through the catalogue plug-in.
const server = await createServer({
  root,
  configFile: fileURLToPath(new URL('../vite.config.ts', import.meta.url)),
  logLevel: 'error',
  server: { middlewareMode: true, hmr: false, ws: false },
  appType: 'custom',
  optimizeDeps: { noDiscovery: true, include: [] },
});

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const p95 = (xs) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * 0.95))];

try {
  const fx = await server.ssrLoadModule('/src/app/system/matrix/testing/fixtures.ts');
  const rules = await server.ssrLoadModule('/src/app/features/folders/rules.ts');
  const { createFoldersStore, foldersRecordSource } = await server.ssrLoadModule('/src/app/features/folders/store.ts');
  const { AccountRecordSync } = await server.ssrLoadModule('/src/app/system/state/account-records/recordSync.ts');
  const { lastActiveOf } = await server.ssrLoadModule('/src/app/system/state/rooms/classification.ts');

  const client = fx.makeClient();
  const roomIds = [];
  let ts = 1_700_000_000_000;
  for (let i = 0; i < ROOMS; i++) {
    const id = `!room${i}:example.org`;
    const members = [{ userId: fx.ME }, { userId: `@user${i}:example.org` }];
    await fx.makeRoom(client, { id, myMembership: 'join', members, timeline: [fx.messageEvent(id, { ts: (ts += 1000 + (i % 7)), body: `message ${i}` })] });
    roomIds.push(id);
  }

  // 10 roots, 10 children each, 10 grandchildren each; every chat in one leaf, and every tenth also in a root.
  const folders = [];
  const leaves = [];
  const now = Date.now();
  const folder = (id, parentId, order) => ({ id, name: `Folder ${id}`, parentId, roomIds: [], order, createdAt: now, updatedAt: now });
  for (let a = 0; a < FAN_OUT; a++) {
    const rootFolder = folder(`f${a}`, null, a);
    folders.push(rootFolder);
    for (let b = 0; b < FAN_OUT; b++) {
      folders.push(folder(`f${a}.${b}`, rootFolder.id, b));
      for (let c = 0; c < FAN_OUT; c++) {
        const leaf = folder(`f${a}.${b}.${c}`, `f${a}.${b}`, c);
        folders.push(leaf);
        leaves.push(leaf);
      }
    }
  }
  roomIds.forEach((roomId, i) => {
    leaves[i % leaves.length].roomIds.push(roomId);
    if (i % 10 === 0) folders[0].roomIds.push(roomId);
  });
  const allIds = new Set(folders.map((f) => f.id));
  const activityOf = (roomId) => {
    const room = client.getRoom(roomId);
    return room ? lastActiveOf(room) : undefined;
  };

  const buildTimes = [];
  const collapsedTimes = [];
  let rowCount = 0;
  for (let run = 0; run < BUILDS; run++) {
    // A new list each time, as after a change: nothing is cached between runs.
    const list = folders.map((f) => ({ ...f }));
    let start = performance.now();
    const index = new rules.FolderIndex(list);
    const rows = rules.buildFolderView({ index, expanded: allIds, searchText: '', activityOf });
    buildTimes.push(performance.now() - start);
    rowCount = rows.length;
    start = performance.now();
    rules.buildFolderView({ index: new rules.FolderIndex(list), expanded: new Set(), searchText: '', activityOf });
    collapsedTimes.push(performance.now() - start);
  }

  const store = createFoldersStore();
  store.getState().loadFromAccountData({ version: 1, updatedAt: 1, folders });
  const timers = { set: () => 0, clear: () => {} };
  const sync = new AccountRecordSync(foldersRecordSource(store), timers);
  const stop = sync.start({ getAccountData: () => undefined, getSafeUserId: () => fx.ME, http: { authedRequest: () => new Promise(() => {}) } });
  const moveTimes = [];
  for (let n = 0; n < MOVES; n++) {
    const from = leaves[n % leaves.length];
    const to = leaves[(n * 37 + 11) % leaves.length];
    const state = store.getState();
    const roomId = state.folders.find((f) => f.id === from.id).roomIds[0];
    const start = performance.now();
    state.moveRoomToFolder(roomId, from.id, to.id);
    moveTimes.push(performance.now() - start);
  }
  stop();

  console.log(`folders, ${folders.length} folders (10x10x10) and ${ROOMS} chats: build the folder view, every folder open (${rowCount} rows), median ${median(buildTimes).toFixed(2)} ms, p95 ${p95(buildTimes).toFixed(2)} ms (goal <= ${GOALS.buildMs} ms)`);
  console.log(`folders, ${folders.length} folders and ${ROOMS} chats: build the folder view, all closed, median ${median(collapsedTimes).toFixed(2)} ms`);
  console.log(`folders, ${folders.length} folders and ${ROOMS} chats: move one chat between folders (store + saver), median ${median(moveTimes).toFixed(3)} ms, p95 ${p95(moveTimes).toFixed(3)} ms (goal <= ${GOALS.moveMs} ms)`);
  if (median(buildTimes) > GOALS.buildMs || median(moveTimes) > GOALS.moveMs) process.exitCode = 1;
} finally {
  await server.close();
}
