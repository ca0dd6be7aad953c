// Page entry of the media benchmarks (bench/media-*.bench.mjs). Never part of
// the application bundle.
// - encrypt: the attachment encryption of a large file, and its upload
//   through the Matrix library to a loopback stand-in of the media repository;
// - scroll: the real timeline of 200 picture messages (plain and encrypted)
//   scrolled from the newest to the oldest, counting the live blob URLs
//   against the rows drawn.
import { createRoot } from 'react-dom/client';
import { createClient, type MatrixEvent } from 'matrix-js-sdk';
import '../../../shared/ui';
import { createSystemRowContext, emptyTimelineSnapshot, layoutTimelineRows } from '../../../entities/message';
import { encryptAttachment, encryptFile } from '../../../features/media';
import { uploadContent } from '../../../features/upload';
import { HS, makeClient, makeRoom, messageEvent } from '../../../system/matrix/testing/fixtures';
import { Timeline } from '../../chat-area/Timeline';
import { drawableItems } from '../../chat-area/timelineRows';
import type { BubbleActions } from '../MessageBubble';
import '../MessageBubble.css';
import '../../chat-area/ChatArea.css';

// --- blob URL accounting -------------------------------------------------------
const live = new Set<string>();
let made = 0;
const create = URL.createObjectURL.bind(URL);
const revoke = URL.revokeObjectURL.bind(URL);
URL.createObjectURL = (obj: Blob | MediaSource) => {
  const url = create(obj);
  live.add(url);
  made += 1;
  return url;
};
URL.revokeObjectURL = (url: string) => {
  live.delete(url);
  revoke(url);
};

// --- encryption and upload ---------------------------------------------------------
function bigFile(megabytes: number): File {
  const bytes = new Uint8Array(megabytes * 1024 * 1024);
  for (let i = 0; i < bytes.length; i += 65_536) crypto.getRandomValues(bytes.subarray(i, Math.min(bytes.length, i + 65_536)));
  return new File([bytes], 'big.bin', { type: 'application/octet-stream' });
}

async function encrypt(megabytes: number): Promise<{ ms: number }> {
  const file = bigFile(megabytes);
  const start = performance.now();
  await encryptFile(file);
  return { ms: performance.now() - start };
}

async function encryptAndUpload(megabytes: number, uploadBase: string): Promise<{ encryptMs: number; uploadMs: number; mxc: string }> {
  const file = bigFile(megabytes);
  const client = createClient({ baseUrl: uploadBase, accessToken: 'bench', userId: '@bench:localhost' });
  const start = performance.now();
  const encrypted = await encryptFile(file);
  const encrypted_at = performance.now();
  const mxc = await uploadContent(client, encrypted.file, { name: file.name, type: encrypted.file.type });
  return { encryptMs: encrypted_at - start, uploadMs: performance.now() - encrypted_at, mxc };
}

// --- scrolling 200 pictures ----------------------------------------------------------
const served = new Map<string, Uint8Array<ArrayBuffer>>();
const realFetch = window.fetch.bind(window);
window.fetch = async (input: RequestInfo | URL, init?: RequestInit) => {
  const url = new URL(typeof input === 'string' || input instanceof URL ? String(input) : input.url);
  if (url.origin !== HS) return realFetch(input, init);
  const bytes = served.get(url.pathname);
  await new Promise((r) => setTimeout(r, 2));
  return bytes ? new Response(bytes, { status: 200, headers: { 'Content-Type': 'image/png' } }) : new Response('{}', { status: 404 });
};

async function pngOf(width: number, height: number, hue: number): Promise<Uint8Array<ArrayBuffer>> {
  const canvas = new OffscreenCanvas(width, height);
  const ctx = canvas.getContext('2d')!;
  ctx.fillStyle = `hsl(${hue} 70% 50%)`;
  ctx.fillRect(0, 0, width, height);
  return new Uint8Array(await (await canvas.convertToBlob({ type: 'image/png' })).arrayBuffer());
}

const noop = () => undefined;
const actions: BubbleActions = { openContextMenu: noop, reply: noop, toggleReaction: noop, openMemberCard: noop, vote: noop, jumpToEvent: noop };

async function setupScroll(count: number): Promise<void> {
  document.body.classList.add('veyra-ui', 'veyra-theme-dark');
  const client = makeClient();
  const roomId = '!pictures:hs';
  const events: MatrixEvent[] = [];
  let ts = Date.now() - count * 60_000;
  for (let i = 0; i < count; i++) {
    const png = await pngOf(480, 320, (i * 37) % 360);
    const body = `picture-${i}.png`;
    let content: Record<string, unknown>;
    if (i % 2 === 0) {
      served.set(`/_matrix/client/v1/media/thumbnail/hs/plain${i}`, png);
      content = { msgtype: 'm.image', body, info: { mimetype: 'image/png', w: 480, h: 320, size: png.length }, url: `mxc://hs/plain${i}` };
    } else {
      const { data, info } = await encryptAttachment(png);
      served.set(`/_matrix/client/v1/media/download/hs/cipher${i}`, data);
      content = { msgtype: 'm.image', body, info: { mimetype: 'image/png', w: 480, h: 320, size: png.length }, file: { ...info, url: `mxc://hs/cipher${i}` } };
    }
    events.push(messageEvent(roomId, { ts: (ts += 60_000), sender: i % 3 === 0 ? '@me:hs' : '@other:hs', content }));
  }
  const room = await makeRoom(client, { id: roomId, myMembership: 'join', members: [{ userId: '@me:hs' }, { userId: '@other:hs', displayname: 'Other' }], timeline: events });
  const items = drawableItems(layoutTimelineRows(events), createSystemRowContext(room, false));
  const host = document.createElement('div');
  host.style.cssText = 'width:900px;height:800px;display:flex;flex-direction:column;background:var(--vy-bg)';
  document.body.appendChild(host);
  createRoot(host).render(
    <Timeline
      client={client}
      room={room}
      myUserId="@me:hs"
      items={items}
      snapshot={{ ...emptyTimelineSnapshot(), messages: events }}
      actions={actions}
      canLoadOlder={false}
      isLoadingOlder={false}
      isLoadingHistory={false}
      onLoadOlder={noop}
      loadUntilEvent={async () => false}
      emptyText=""
    />,
  );
}

function scroller(): HTMLElement | null {
  return document.querySelector<HTMLElement>('[data-testid="timeline"]');
}

/** Scrolls up by `px`; answers whether the top was reached. */
function scrollUp(px: number): boolean {
  const el = scroller();
  if (!el) return true;
  el.scrollTop = Math.max(0, el.scrollTop - px);
  return el.scrollTop <= 0;
}

function stats() {
  const perf = performance as Performance & { memory?: { usedJSHeapSize: number } };
  return {
    live: live.size,
    made,
    rows: document.querySelectorAll('.vy-timeline__row').length,
    loading: document.querySelectorAll('[data-testid="media-thumbnail"][data-state="loading"]').length,
    heapBytes: perf.memory?.usedJSHeapSize ?? 0,
  };
}

declare global {
  interface Window {
    __mediaBench?: typeof api;
  }
}

const api = { encrypt, encryptAndUpload, setupScroll, scrollUp, stats };
window.__mediaBench = api;
