// Page entry of the chat-list render benchmark (bench/chat-list-render.bench.mjs):
// 2,000 rooms built through the Matrix library's own room model, the real
// stores bound to them, and the real chat list drawn into a sidebar-sized box.
// Never part of the application bundle.
import { flushSync } from 'react-dom';
import { createRoot, type Root } from 'react-dom/client';
import { NotificationCountType, type MatrixClient, type Room } from 'matrix-js-sdk';
import '../../../shared/ui';
import { DMRoomMap } from '../../../system/matrix';
import { ME, makeClient, makeRoom, messageEvent, setAccountData } from '../../../system/matrix/testing/fixtures';
import { bindRoomStores, roomListModel } from '../../../system/state/rooms';
import { ChatList } from '../ChatList';

interface BenchState {
  client: MatrixClient;
  rooms: Room[];
  root?: Root;
  ts: number;
}

let state: BenchState | undefined;

async function setup(count: number): Promise<number> {
  const started = performance.now();
  document.body.classList.add('veyra-ui', 'veyra-theme-dark');
  const client = makeClient();
  const rooms: Room[] = [];
  const direct: Record<string, string[]> = {};
  let ts = Date.now() - count * 60_000;
  for (let i = 0; i < count; i++) {
    const id = `!room${i}:example.org`;
    const isDirect = i % 5 < 3;
    const other = `@user${i}:example.org`;
    const members = isDirect
      ? [{ userId: ME }, { userId: other, displayname: `User ${i}` }]
      : [{ userId: ME }, { userId: other }, { userId: `@peer${i}:example.org` }];
    const timeline = [0, 1, 2].map((k) => messageEvent(id, { ts: (ts += 10_000 + k), sender: other, body: `Message ${k} in room ${i}` }));
    const room = await makeRoom(client, { id, myMembership: 'join', name: isDirect ? undefined : `Group ${i}`, members, timeline });
    if (isDirect) direct[other] = [id];
    rooms.push(room);
  }
  setAccountData(client, 'm.direct', direct);
  DMRoomMap.makeShared(client);
  bindRoomStores(client);
  roomListModel.flush();
  state = { client, rooms, ts };
  return performance.now() - started;
}

function host(): HTMLElement {
  let el = document.getElementById('bench-host');
  if (!el) {
    el = document.createElement('div');
    el.id = 'bench-host';
    el.style.cssText = 'width:424px;height:800px;display:flex;flex-direction:column;background:var(--vy-surface-1)';
    document.body.appendChild(el);
  }
  return el;
}

/** Draws the list; returns the time of the render and commit, and of the style and layout that follow. */
function renderList(): { renderMs: number; layoutMs: number } {
  const s = state!;
  const el = host();
  const start = performance.now();
  s.root = createRoot(el);
  flushSync(() => {
    s.root!.render(
      <ChatList client={s.client} kind="chats" searchText="" selectedRoomId={null} onSelectRoom={() => {}} onRoomLeft={() => {}} />,
    );
  });
  const rendered = performance.now();
  void el.getBoundingClientRect();
  void document.body.offsetHeight;
  return { renderMs: rendered - start, layoutMs: performance.now() - rendered };
}

function topRowId(): string | undefined {
  const rows = [...host().querySelectorAll<HTMLElement>('[data-row-key]')];
  rows.sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top);
  return rows[0]?.dataset.rowKey;
}

/**
 * A message arrives in a room far down the list. Times from the moment the
 * room list starts re-ordering to the commit of the list that shows the room
 * on top, then the style and layout of that change.
 */
async function newMessage(index: number): Promise<{ updateMs: number; layoutMs: number; onTop: boolean }> {
  const s = state!;
  const room = s.rooms[index];
  const list = host();
  let flushAt = 0;
  let committedAt = 0;
  const model = roomListModel as unknown as { flush: () => void };
  const flush = model.flush;
  model.flush = function patched(this: unknown) {
    if (!flushAt) flushAt = performance.now();
    flush.call(roomListModel);
  };
  const observer = new MutationObserver(() => {
    if (!committedAt && list.querySelector(`[data-row-key="${CSS.escape(room.roomId)}"]`)) committedAt = performance.now();
  });
  observer.observe(list, { childList: true, subtree: true, attributes: true, attributeFilter: ['style'] });
  room.setUnreadNotificationCount(NotificationCountType.Total, 1);
  await room.addLiveEvents([messageEvent(room.roomId, { ts: (s.ts += 60_000), sender: '@someone:example.org', body: 'A new message' })], { addToState: false });
  await new Promise((resolve) => setTimeout(resolve, 0));
  observer.disconnect();
  model.flush = flush;
  const layoutStart = performance.now();
  void list.getBoundingClientRect();
  void document.body.offsetHeight;
  const layoutMs = performance.now() - layoutStart;
  return { updateMs: committedAt - flushAt, layoutMs, onTop: topRowId() === room.roomId };
}

function domNodes(): number {
  return host().querySelectorAll('*').length;
}

function scrollTo(fraction: number): void {
  const list = host().querySelector<HTMLElement>('.vy-room-list');
  if (list) list.scrollTop = (list.scrollHeight - list.clientHeight) * fraction;
}

declare global {
  interface Window {
    __chatListBench?: typeof api;
  }
}

const api = { setup, renderList, newMessage, domNodes, scrollTo };
window.__chatListBench = api;
