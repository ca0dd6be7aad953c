import { afterEach, describe, expect, it, vi } from 'vitest';
import type { MatrixClient, Room } from 'matrix-js-sdk';
import { HISTORY_PAGE_SIZE, MAX_JUMP_PAGES, loadRoomHistory, paginateUntilEvent } from './history';

/** A room whose event appears after `foundAfter` pages; `more` tells whether history goes on. */
function setup(opts: { foundAfter?: number; more?: (page: number) => boolean; fail?: boolean }) {
  let pages = 0;
  const limits: number[] = [];
  const room = {
    getLiveTimeline: () => 'live',
    findEventById: (id: string) => (opts.foundAfter !== undefined && pages >= opts.foundAfter ? { id } : undefined),
  } as unknown as Room;
  const client = {
    paginateEventTimeline: async (_timeline: unknown, o: { backwards: boolean; limit: number }) => {
      expect(o.backwards).toBe(true);
      limits.push(o.limit);
      pages += 1;
      if (opts.fail) throw new Error('offline');
      return opts.more ? opts.more(pages) : true;
    },
  } as unknown as MatrixClient;
  return { room, client, limits, pages: () => pages };
}

afterEach(() => vi.restoreAllMocks());

describe('loadRoomHistory', () => {
  it('pages backwards with the given limit, 50 by default', async () => {
    const s = setup({});
    await expect(loadRoomHistory(s.client, s.room)).resolves.toBe(true);
    await loadRoomHistory(s.client, s.room, 100);
    expect(s.limits).toEqual([50, 100]);
  });

  it('logs and swallows a failure', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const s = setup({ fail: true });
    await expect(loadRoomHistory(s.client, s.room)).resolves.toBe(false);
    expect(warn).toHaveBeenCalledWith('[useRoomMessages] Failed to load history:', expect.any(Error));
  });
});

describe('paginateUntilEvent', () => {
  it.each([
    ['already loaded', { foundAfter: 0 }, true, 0],
    ['found on the third page', { foundAfter: 3 }, true, 3],
    ['older than 1,200 events', { foundAfter: 13 }, false, MAX_JUMP_PAGES],
    ['history ends first', { foundAfter: 10, more: (p: number) => p < 2 }, false, 2],
  ])('%s', async (_name, opts, found, pages) => {
    const s = setup(opts);
    await expect(paginateUntilEvent(s.client, s.room, '$target')).resolves.toBe(found);
    expect(s.pages()).toBe(pages);
    expect(s.limits.every((l) => l === HISTORY_PAGE_SIZE)).toBe(true);
  });

  it('stops when the room is left', async () => {
    const s = setup({ foundAfter: 5 });
    await expect(paginateUntilEvent(s.client, s.room, '$target', () => true)).resolves.toBe(false);
    expect(s.pages()).toBe(1);
  });

  it('stops on a failure', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const s = setup({ foundAfter: 5, fail: true });
    await expect(paginateUntilEvent(s.client, s.room, '$target')).resolves.toBe(false);
    expect(s.pages()).toBe(1);
  });
});
