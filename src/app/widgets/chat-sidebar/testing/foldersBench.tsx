// Page entry of the folder benchmark (bench/folders-tree.bench.mjs): 2,000
// rooms built through the Matrix library's own room model, a tree of
// 10 × 10 × 10 folders with one folder of 500 chats, the folder view, moves
// of chats through the store, and the real folders sidebar drawn into a
// sidebar-sized box with that folder open.
// Never part of the application bundle.
import { flushSync } from 'react-dom';
import { createRoot, type Root } from 'react-dom/client';
import type { MatrixClient } from 'matrix-js-sdk';
import '../../../shared/ui';
import { FolderIndex, buildFolderView, foldersRecordSource, foldersStore, type Folder } from '../../../features/folders';
import { AccountRecordSync } from '../../../system/state/account-records';
import { lastActiveOf } from '../../../system/state/rooms';
import { DMRoomMap } from '../../../system/matrix';
import { ME, makeClient, makeRoom, messageEvent, setAccountData } from '../../../system/matrix/testing/fixtures';
import { bindRoomStores, roomListModel } from '../../../system/state/rooms';
import { FoldersSidebar, folderTreeState } from '../FoldersSidebar';

interface BenchState {
  client: MatrixClient;
  root?: Root;
  bigFolderId: string;
}

let state: BenchState | undefined;

async function setup(rooms: number, inFolder: number): Promise<number> {
  const started = performance.now();
  document.body.classList.add('veyra-ui', 'veyra-theme-dark');
  const client = makeClient();
  const direct: Record<string, string[]> = {};
  const ids: string[] = [];
  // Messages of the last hours, ten seconds apart.
  let ts = Date.now() - rooms * 10_000;
  for (let i = 0; i < rooms; i++) {
    const id = `!room${i}:example.org`;
    const other = `@user${i}:example.org`;
    const isDirect = i % 5 < 3;
    const members = isDirect ? [{ userId: ME }, { userId: other, displayname: `User ${i}` }] : [{ userId: ME }, { userId: other }, { userId: `@peer${i}:example.org` }];
    await makeRoom(client, {
      id,
      myMembership: 'join',
      name: isDirect ? undefined : `Group ${i}`,
      members,
      timeline: [messageEvent(id, { ts: (ts += 10_000), sender: other, body: `Message in room ${i}` })],
    });
    if (isDirect) direct[other] = [id];
    ids.push(id);
  }
  setAccountData(client, 'm.direct', direct);
  DMRoomMap.makeShared(client);
  bindRoomStores(client);
  roomListModel.flush();

  const now = Date.now();
  const folders: Folder[] = [];
  const make = (id: string, parentId: string | null, order: number): Folder => ({ id, name: `Folder ${id}`, parentId, roomIds: [], order, createdAt: now, updatedAt: now });
  for (let a = 0; a < 10; a++) {
    folders.push(make(`f${a}`, null, a));
    for (let b = 0; b < 10; b++) {
      folders.push(make(`f${a}.${b}`, `f${a}`, b));
      for (let c = 0; c < 10; c++) folders.push(make(`f${a}.${b}.${c}`, `f${a}.${b}`, c));
    }
  }
  const big = folders[0];
  big.roomIds = ids.slice(0, inFolder);
  const leaves = folders.filter((f) => f.id.split('.').length === 3);
  ids.slice(inFolder).forEach((id, i) => leaves[i % leaves.length].roomIds.push(id));
  foldersStore.getState().loadFromAccountData({ version: 1, updatedAt: now, folders });
  folderTreeState.setState({ expanded: new Set([big.id]), selectedFolderId: null, searchText: '' });
  state = { client, bigFolderId: big.id };
  return performance.now() - started;
}

function host(): HTMLElement {
  let el = document.getElementById('bench-host');
  if (!el) {
    el = document.createElement('div');
    el.id = 'bench-host';
    el.style.cssText = 'position:relative;width:424px;height:800px;display:flex;flex-direction:column;background:var(--vy-surface-1)';
    document.body.appendChild(el);
  }
  return el;
}

/** Draws the sidebar with the big folder open; returns the render + commit time and the style and layout after it. */
function renderSidebar(): { renderMs: number; layoutMs: number; rows: number } {
  const s = state!;
  const el = host();
  s.root?.unmount();
  const start = performance.now();
  s.root = createRoot(el);
  flushSync(() => {
    s.root!.render(<FoldersSidebar client={s.client} selectedRoomId={null} onSelectRoom={() => {}} onRoomLeft={() => {}} />);
  });
  const rendered = performance.now();
  void el.getBoundingClientRect();
  void document.body.offsetHeight;
  return { renderMs: rendered - start, layoutMs: performance.now() - rendered, rows: el.querySelectorAll('.vy-folder-room, .vy-folder-row').length };
}

/** Builds the folder view as the sidebar does (a fresh index: nothing cached), with every folder open or only the big one. */
function buildView(allOpen: boolean): { ms: number; rows: number } {
  const s = state!;
  const { folders } = foldersStore.getState();
  const list = folders.map((f) => ({ ...f }));
  const start = performance.now();
  const rows = buildFolderView({
    index: new FolderIndex(list),
    expanded: allOpen ? new Set(list.map((f) => f.id)) : new Set([s.bigFolderId]),
    searchText: '',
    activityOf: (roomId) => {
      const room = s.client.getRoom(roomId);
      return room ? lastActiveOf(room) : undefined;
    },
  });
  return { ms: performance.now() - start, rows: rows.length };
}

/**
 * Moves chats between leaf folders through the store, with the account-data
 * saver listening as in the page (its timer never fires here). The page's
 * clock is coarse, so moves are timed in batches of ten; returns the time of
 * one move of each batch.
 */
function moveChats(batches: number): number[] {
  const sync = new AccountRecordSync(foldersRecordSource(foldersStore), { set: () => 0, clear: () => {} });
  const stop = sync.start({ getAccountData: () => undefined, getSafeUserId: () => ME, http: { authedRequest: () => new Promise(() => {}) } } as unknown as MatrixClient);
  const leaves = foldersStore.getState().folders.filter((f) => f.id.split('.').length === 3).map((f) => f.id);
  const times: number[] = [];
  let n = 0;
  for (let b = 0; b < batches; b++) {
    const plan: [string, string, string][] = [];
    for (let k = 0; k < 10; k++, n++) {
      const from = leaves[n % leaves.length];
      const to = leaves[(n * 37 + 11) % leaves.length];
      const roomId = foldersStore.getState().folders.find((f) => f.id === from)?.roomIds[0];
      if (roomId) plan.push([roomId, from, to]);
    }
    const start = performance.now();
    for (const [roomId, from, to] of plan) foldersStore.getState().moveRoomToFolder(roomId, from, to);
    times.push((performance.now() - start) / Math.max(1, plan.length));
  }
  stop();
  return times;
}

function domNodes(): number {
  return host().querySelectorAll('*').length;
}

declare global {
  interface Window {
    __foldersBench?: typeof api;
  }
}

const api = { setup, renderSidebar, buildView, moveChats, domNodes };
window.__foldersBench = api;
