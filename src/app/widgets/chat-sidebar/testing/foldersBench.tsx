// Page entry of the folder benchmark (bench/folders-list.bench.mjs): 2,000
// rooms built through the Matrix library's own room model, a tree of
// 10 × 10 × 10 folders with one folder of 500 chats, and the real folders
// sidebar drawn into a sidebar-sized box with that folder open.
// Never part of the application bundle.
import { flushSync } from 'react-dom';
import { createRoot, type Root } from 'react-dom/client';
import type { MatrixClient } from 'matrix-js-sdk';
import '../../../shared/ui';
import { FolderIndex, buildFolderView, foldersStore, type Folder } from '../../../features/folders';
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

function domNodes(): number {
  return host().querySelectorAll('*').length;
}

declare global {
  interface Window {
    __foldersBench?: typeof api;
  }
}

const api = { setup, renderSidebar, buildView, domNodes };
window.__foldersBench = api;
