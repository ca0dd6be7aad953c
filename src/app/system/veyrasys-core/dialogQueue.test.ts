import { describe, expect, it } from 'vitest';
import { createDialogQueue } from './dialogQueue';

describe('dialog queues', () => {
  it('shows one request at a time in arrival order; each answer resolves its own request; a gone instance’s requests are refused', async () => {
    const queue = createDialogQueue<{ n: number }>();
    const a = queue.request('one', 'app', 'App', { n: 1 });
    const b = queue.request('two', 'app', 'App', { n: 2 });
    const c = queue.request('one', 'app', 'App', { n: 3 });
    expect(queue.store.getState().queue.map((r) => r.payload.n)).toEqual([1, 2, 3]);
    queue.answer(queue.store.getState().queue[0].id, true);
    expect(await a).toBe(true);
    queue.dropOwner('one');
    expect(await c).toBe(false);
    expect(queue.store.getState().queue.map((r) => r.payload.n)).toEqual([2]);
    queue.answer(queue.store.getState().queue[0].id, false);
    expect(await b).toBe(false);
    queue.answer(12345, true); // unknown id: nothing happens
    expect(queue.store.getState().queue).toEqual([]);
  });
});
