import { describe, expect, it, vi } from 'vitest';
import { makeEvent, text } from '../../entities/message/testing/events';
import { runDeleteAll, type DeleteAllHost, type DeleteAllRecordStore } from './deleteAllRun';
import { rateLimitOf, runPacedRedactions, type PacedRedactionDeps } from './pacedRedactions';
import { buildDeleteAllNotice, parseDeleteAllRecords, selectDeletableEvents, type DeleteAllRecord } from './rules';

const limited = (retryAfterMs?: number) =>
  Object.assign(new Error('Too Many Requests'), { httpStatus: 429, errcode: 'M_LIMIT_EXCEEDED', data: { errcode: 'M_LIMIT_EXCEEDED', ...(retryAfterMs ? { retry_after_ms: retryAfterMs } : {}) } });

/** Fake time: every sleep is recorded and returns at once; the log keeps the order of sleeps, gate waits and requests. */
function pacing(answer: (eventId: string, call: number) => unknown) {
  const log: string[] = [];
  const sleeps: number[] = [];
  let calls = 0;
  const deps: PacedRedactionDeps = {
    redact: async (id) => {
      calls += 1;
      log.push(`redact ${id}`);
      const result = answer(id, calls);
      if (result instanceof Error) throw result;
    },
    waitForGate: async () => void log.push('gate'),
    sleep: async (ms) => {
      sleeps.push(ms);
      log.push(`sleep ${ms}`);
    },
  };
  return { deps, log, sleeps, calls: () => calls };
}

describe('paced redactions', () => {
  it('waits for the gate before every request and the base delay between events', async () => {
    const { deps, log } = pacing(() => undefined);
    const result = await runPacedRedactions(['$a', '$b'], deps);
    expect(result).toEqual({ deleted: 2, skipped: [], aborted: false });
    expect(log).toEqual(['gate', 'redact $a', 'sleep 300', 'gate', 'redact $b']);
  });

  it('a server that rate-limits every third request still gets every event deleted, slowing down at most to 5 s', async () => {
    const ids = Array.from({ length: 12 }, (_, i) => `$e${i}`);
    const { deps, sleeps, calls } = pacing((_id, call) => (call % 3 === 0 ? limited() : undefined));
    const result = await runPacedRedactions(ids, deps);
    expect(result.deleted).toBe(12);
    expect(result.skipped).toEqual([]);
    expect(calls()).toBe(17);
    expect(Math.max(...sleeps)).toBeLessThanOrEqual(5000);
  });

  it.each([
    {
      name: 'hint-less 429s double the delay (capped at 5 s) and give up after three attempts',
      answers: [limited(), limited(), limited(), undefined],
      deleted: 1,
      skipped: ['$a'],
      sleeps: [600, 1200, 2400],
    },
    {
      name: 'the server\'s retry_after_ms is waited, and a success brings the delay back to 300 ms',
      answers: [limited(4000), undefined, undefined],
      deleted: 2,
      skipped: [],
      sleeps: [4000, 300],
    },
    {
      name: 'a retry_after_ms beyond the gate\'s maximum is clamped',
      answers: [limited(10_000_000), undefined, undefined],
      deleted: 2,
      skipped: [],
      sleeps: [120_000, 300],
    },
    {
      name: 'any other failure skips the event at once',
      answers: [Object.assign(new Error('Forbidden'), { httpStatus: 403, errcode: 'M_FORBIDDEN' }), undefined],
      deleted: 1,
      skipped: ['$a'],
      sleeps: [300],
    },
  ])('$name', async ({ answers, deleted, skipped, sleeps: expected }) => {
    const queue = [...answers];
    const { deps, sleeps } = pacing(() => queue.shift());
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const result = await runPacedRedactions(['$a', '$b'], deps);
    expect(result).toMatchObject({ deleted, skipped });
    expect(sleeps).toEqual(expected);
  });

  it('stops when its signal aborts', async () => {
    const controller = new AbortController();
    const { deps } = pacing((id) => {
      if (id === '$b') controller.abort();
    });
    const result = await runPacedRedactions(['$a', '$b', '$c'], deps, { signal: controller.signal });
    expect(result).toEqual({ deleted: 2, skipped: [], aborted: true });
  });

  it.each([
    [limited(2500), { limited: true, retryAfterMs: 2500 }],
    [{ httpStatus: 429 }, { limited: true }],
    [{ errcode: 'M_LIMIT_EXCEEDED', data: { retry_after_ms: 'soon' } }, { limited: true }],
    [{ httpStatus: 500 }, { limited: false }],
    ['429', { limited: false }],
    [null, { limited: false }],
  ])('rateLimitOf(%j)', (error, expected) => {
    expect(rateLimitOf(error)).toEqual(expected);
  });
});

const ME = '@alice:example.org';
const notice = (body: string, extra: Record<string, unknown>) => makeEvent('m.room.message', { msgtype: 'm.notice', body, ...extra });

describe('which events a run deletes', () => {
  it('keeps notices, state, reactions, redacted and undecryptable events, local echoes and duplicates', () => {
    const msg = text('hello', { id: '$m1' });
    const poll = makeEvent('org.matrix.msc3381.poll.start', { 'org.matrix.msc3381.poll.start': {} }, { id: '$p1' });
    const stablePoll = makeEvent('m.poll.start', {}, { id: '$p2' });
    const plainNotice = makeEvent('m.room.message', { msgtype: 'm.notice', body: 'bot says' }, { id: '$n0' });
    const events = [
      msg,
      text('hello again', { id: '$m1' }),
      poll,
      stablePoll,
      plainNotice,
      notice('x deleted all', { 'io.veyra.delete_all_notice': { deleted_count: 3 } }),
      notice('auto', { 'io.veyra.auto_delete_notice': { action: 'enabled' } }),
      makeEvent('m.room.member', { membership: 'join' }, { stateKey: ME }),
      makeEvent('m.reaction', { 'm.relates_to': { rel_type: 'm.annotation', event_id: '$m1', key: 'x' } }),
      text('gone', { redacted: true }),
      makeEvent('m.room.message', { msgtype: 'm.bad.encrypted', body: '** Unable to decrypt: x **' }),
      makeEvent('m.room.encrypted', { ciphertext: 'x' }),
      text('sending', { id: '~local.1' }),
    ];
    expect(selectDeletableEvents(events).map((e) => e.getId())).toEqual(['$m1', '$p1', '$p2', '$n0']);
  });

  it('a resumed run keeps to the events up to the first run\'s latest one', () => {
    const events = [text('a', { id: '$a', ts: 100 }), text('b', { id: '$b', ts: 200 }), text('later', { id: '$c', ts: 201 })];
    expect(selectDeletableEvents(events, { untilTs: 200 }).map((e) => e.getId())).toEqual(['$a', '$b']);
  });

  it('the notice names the user and the count and carries the marker', () => {
    expect(buildDeleteAllNotice('Alice', ME, 7)).toEqual({
      msgtype: 'm.notice',
      body: 'Alice deleted all messages (7 messages)',
      'io.veyra.delete_all_notice': { deleted_count: 7, deleted_by: ME },
    });
  });
});

describe('stored run records', () => {
  const good: DeleteAllRecord = { roomId: '!r:x', untilTs: 5, deleted: 1, total: 3, noticeTxnId: 't1' };
  it.each([
    ['nothing', null, []],
    ['not JSON', '{', []],
    ['not a list', '{"roomId":"!r:x"}', []],
    ['a good record', JSON.stringify([good]), [good]],
    ['extra fields dropped', JSON.stringify([{ ...good, extra: 1 }]), [good]],
    ['a negative count', JSON.stringify([{ ...good, deleted: -1 }]), []],
    ['a missing transaction id', JSON.stringify([{ ...good, noticeTxnId: '' }]), []],
    ['two runs of one room keep the first', JSON.stringify([good, { ...good, deleted: 2 }]), [good]],
  ])('%s', (_name, raw, expected) => {
    expect(parseDeleteAllRecords(raw)).toEqual(expected);
  });
});

function memoryStore(initial: string | null = null): DeleteAllRecordStore & { value: string | null } {
  const store = {
    value: initial,
    read: () => store.value,
    write: (v: string | null) => void (store.value = v),
  };
  return store;
}

function host(events: ReturnType<typeof text>[], redact: (id: string) => Promise<unknown> = async () => undefined) {
  const sent: { content: unknown; txnId: string }[] = [];
  const redacted: string[] = [];
  const h: DeleteAllHost = {
    roomId: '!r:x',
    userId: ME,
    displayName: () => 'Alice',
    loadAllEvents: async () => events.filter((e) => !redacted.includes(e.getId()!)),
    redact: async (id) => {
      await redact(id);
      redacted.push(id);
    },
    sendNotice: async (content, txnId) => void sent.push({ content, txnId }),
    newTxnId: () => 'txn-1',
  };
  return { h, sent, redacted };
}

const instant = { waitForGate: async () => undefined, sleep: async () => undefined };

describe('a delete-all run', () => {
  it('deletes every chosen event, posts the notice with the count, and clears its record', async () => {
    const events = [text('a', { id: '$a' }), text('b', { id: '$b' }), notice('old', { 'io.veyra.delete_all_notice': { deleted_count: 1 } })];
    const { h, sent, redacted } = host(events);
    const store = memoryStore();
    const progress: number[] = [];
    const outcome = await runDeleteAll(h, store, instant, (p) => progress.push(p.deleted));
    expect(outcome).toEqual({ kind: 'done', deleted: 2, total: 2 });
    expect(redacted).toEqual(['$a', '$b']);
    expect(sent).toEqual([{ content: buildDeleteAllNotice('Alice', ME, 2), txnId: 'txn-1' }]);
    expect(progress).toEqual([0, 1, 2]);
    expect(store.value).toBeNull();
  });

  it('with nothing to delete posts no notice', async () => {
    const { h, sent } = host([notice('old', { 'io.veyra.delete_all_notice': {} })]);
    expect(await runDeleteAll(h, memoryStore(), instant, () => undefined)).toEqual({ kind: 'nothing' });
    expect(sent).toEqual([]);
  });

  it.each([
    ['the redaction under way never reached the server', ['$b', '$c'], ['$b', '$c']],
    ['the redaction under way reached the server uncounted', ['$c'], ['$c']],
  ])('a run cut short by a reload resumes where it stopped: %s', async (_name, leftOnServer, redactedAfter) => {
    const [a, b, c] = [text('a', { id: '$a', ts: 10 }), text('b', { id: '$b', ts: 20 }), text('c', { id: '$c', ts: 30 })];
    const store = memoryStore();
    let reachedB!: () => void;
    const atB = new Promise<void>((resolve) => (reachedB = resolve));
    // The page goes away while the second redaction is under way.
    const first = host([a, b, c], (id) => (id === '$b' ? (reachedB(), new Promise(() => undefined)) : Promise.resolve()));
    void runDeleteAll(first.h, store, instant, () => undefined);
    await atB;
    const [record] = parseDeleteAllRecords(store.value);
    expect(record).toEqual({ roomId: '!r:x', untilTs: 30, deleted: 1, total: 3, noticeTxnId: 'txn-1' });

    // After the reload: a newer message arrived meanwhile and stays.
    const second = host([...[b, c].filter((ev) => leftOnServer.includes(ev.getId()!)), text('after', { id: '$d', ts: 40 })]);
    second.h.newTxnId = () => 'txn-2';
    const outcome = await runDeleteAll(second.h, store, instant, () => undefined, record);
    expect(second.redacted).toEqual(redactedAfter);
    expect(outcome).toEqual({ kind: 'done', deleted: 3, total: 3 });
    // The same transaction id: a notice already posted before the reload is not posted twice.
    expect(second.sent).toEqual([{ content: buildDeleteAllNotice('Alice', ME, 3), txnId: 'txn-1' }]);
    expect(store.value).toBeNull();
  });
});
