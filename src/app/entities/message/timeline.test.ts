import { describe, expect, it } from 'vitest';
import { call, edit, fakeRoom, makeEvent, reaction, text, vote } from './testing/events';
import { getAcceptedEdit, getEditedContent, processTimelineEventList, processTimelineEvents } from './timeline';

const ids = (events: { getId(): string | undefined }[]) => events.map((e) => e.getId());
const users = (set: Set<string> | undefined) => [...(set ?? [])].sort();

describe('processTimelineEvents: rows', () => {
  it('keeps the row types in timeline order and leaves the rest out', () => {
    const events = [
      makeEvent('m.room.create', { creator: '@alice:example.org' }, { id: '$create', stateKey: '' }),
      makeEvent('m.room.power_levels', {}, { id: '$pl', stateKey: '' }),
      makeEvent('m.room.member', { membership: 'join' }, { id: '$join', stateKey: '@alice:example.org' }),
      text('hi', { id: '$msg' }),
      makeEvent('m.room.encrypted', { algorithm: 'm.megolm.v1.aes-sha2', ciphertext: 'x' }, { id: '$enc' }),
      makeEvent('org.matrix.msc3381.poll.start', { body: 'q' }, { id: '$poll' }),
      makeEvent('org.matrix.msc3381.poll.end', {}, { id: '$pollend' }),
      makeEvent('m.sticker', { body: 's' }, { id: '$sticker' }),
      makeEvent('m.room.message', {}, { id: '$emptied' }),
      makeEvent('m.room.message', { body: 'body only' }, { id: '$bodyonly' }),
      text('gone', { id: '$redacted', redacted: true }),
    ];
    expect(ids(processTimelineEvents(fakeRoom(events)).messages)).toEqual([
      '$create', '$join', '$msg', '$enc', '$poll', '$pollend', '$sticker', '$bodyonly',
    ]);
  });

  it('hides the target of a redaction that came before it, by content or top-level redacts', () => {
    const events = [
      makeEvent('m.room.redaction', { redacts: '$a' }, { id: '$r1' }),
      makeEvent('m.room.redaction', {}, { id: '$r2', redacts: '$b' }),
      text('a', { id: '$a' }),
      text('b', { id: '$b' }),
      text('c', { id: '$c' }),
      reaction('$c', '👍', { id: '$react', sender: '@bob:example.org' }),
      makeEvent('m.room.redaction', { redacts: '$react' }, { id: '$r3' }),
    ];
    const snap = processTimelineEventList(events);
    expect(ids(snap.messages)).toEqual(['$c']);
    expect(snap.reactionMap.size).toBe(0);
  });

  it('skips tombstoned events', () => {
    const snap = processTimelineEventList([text('a', { id: '$a' }), text('b', { id: '$b' })], (id) => id === '$a');
    expect(ids(snap.messages)).toEqual(['$b']);
  });
});

describe('processTimelineEvents: reactions', () => {
  it('collects reactors per key, counting a repeated reaction once', () => {
    const snap = processTimelineEventList([
      text('m', { id: '$m' }),
      reaction('$m', '👍', { sender: '@bob:example.org' }),
      reaction('$m', '👍', { sender: '@bob:example.org' }),
      reaction('$m', '👍', { sender: '@carol:example.org' }),
      reaction('$m', '🔥', { sender: '@bob:example.org' }),
      makeEvent('m.reaction', { 'm.relates_to': { rel_type: 'm.annotation', event_id: '$m' } }),
      makeEvent('m.reaction', { 'm.relates_to': { rel_type: 'm.reference', event_id: '$m', key: 'x' } }),
    ]);
    const byKey = snap.reactionMap.get('$m')!;
    expect([...byKey.keys()]).toEqual(['👍', '🔥']);
    expect(users(byKey.get('👍'))).toEqual(['@bob:example.org', '@carol:example.org']);
    expect(ids(snap.messages)).toEqual(['$m']);
  });
});

describe('processTimelineEvents: edits', () => {
  it('keeps the later of two edits by the sender', () => {
    const snap = processTimelineEventList([text('v1', { id: '$m' }), edit('$m', 'v2', { id: '$e1' }), edit('$m', 'v3', { id: '$e2' })]);
    expect(snap.editsMap.get('$m')?.getId()).toBe('$e2');
    expect(ids(snap.messages)).toEqual(['$m']);
  });

  it('ignores an edit by another sender, also when it comes after a genuine one', () => {
    const m = text('original', { id: '$m' });
    const genuine = edit('$m', 'fixed', { id: '$e1' });
    const forged = edit('$m', 'forged', { id: '$e2', sender: '@mallory:example.org' });
    const snap = processTimelineEventList([m, genuine, forged]);
    expect(snap.editsMap.get('$m')?.getId()).toBe('$e1');
    expect(getEditedContent(getAcceptedEdit(m, snap.editsMap))?.body).toBe('fixed');

    const onlyForged = processTimelineEventList([m, forged]);
    expect(getAcceptedEdit(m, onlyForged.editsMap)).toBeUndefined();
  });

  it('rejects at drawing time an edit whose target was not loaded', () => {
    const forged = edit('$old', 'forged', { sender: '@mallory:example.org' });
    const snap = processTimelineEventList([forged]);
    expect(snap.editsMap.get('$old')).toBe(forged);
    const target = text('original', { id: '$old' });
    expect(getAcceptedEdit(target, snap.editsMap)).toBeUndefined();
  });

  it('reads the relation of an encrypted edit from the wire content', () => {
    const target = text('original', { id: '$m' });
    const e = makeEvent('m.room.message', { msgtype: 'm.text', body: '* new', 'm.new_content': { msgtype: 'm.text', body: 'new' } }, { id: '$e' });
    e.makeEncrypted('m.room.encrypted', { algorithm: 'm.megolm.v1.aes-sha2', ciphertext: 'x', 'm.relates_to': { rel_type: 'm.replace', event_id: '$m' } }, 'k', 'k');
    const snap = processTimelineEventList([target, e]);
    expect(ids(snap.messages)).toEqual(['$m']);
    expect(snap.editsMap.get('$m')).toBe(e);
  });
});

describe('processTimelineEvents: polls', () => {
  it('counts each voter once, for their last answers', () => {
    const snap = processTimelineEventList([
      makeEvent('org.matrix.msc3381.poll.start', { body: 'q' }, { id: '$p' }),
      vote('$p', ['a'], { sender: '@bob:example.org' }),
      vote('$p', ['a'], { sender: '@carol:example.org' }),
      vote('$p', ['b'], { sender: '@bob:example.org' }),
      vote('$p', ['b', 'c'], { sender: '@dave:example.org' }),
      makeEvent('org.matrix.msc3381.poll.response', { 'm.relates_to': { rel_type: 'm.reference', event_id: '$p' } }),
    ]);
    const votes = snap.pollVotesMap.get('$p')!;
    expect(users(votes.get('a'))).toEqual(['@carol:example.org']);
    expect(users(votes.get('b'))).toEqual(['@bob:example.org', '@dave:example.org']);
    expect(users(votes.get('c'))).toEqual(['@dave:example.org']);
    expect(ids(snap.messages)).toEqual(['$p']);
  });
});

describe('processTimelineEvents: calls', () => {
  it.each([
    [
      'answered then hung up',
      [call('invite', 'c1', { offer: { type: 'offer', sdp: 'v=0\r\nm=audio 9\r\nm=video 9' } }, { ts: 1000 }), call('answer', 'c1', {}, { ts: 2000 }), call('answer', 'c1', {}, { ts: 2500 }), call('hangup', 'c1', { reason: 'user_hangup' }, { ts: 9000 })],
      { isVideo: true, answeredTs: 2000, endedTs: 9000, hangupReason: 'user_hangup', rejected: false },
    ],
    [
      'rejected',
      [call('invite', 'c1', { offer: { type: 'offer', sdp: 'm=audio 9' } }, { ts: 1000 }), call('reject', 'c1', {}, { ts: 3000 })],
      { isVideo: false, endedTs: 3000, rejected: true },
    ],
    ['only candidates', [call('candidates', 'c1', { candidates: [] })], { isVideo: false, rejected: false }],
  ])('%s', (_name, events, summary) => {
    const snap = processTimelineEventList(events);
    expect(snap.callsMap.get('c1')).toEqual(summary);
  });

  it('shows the invite as a row and folds the rest; events without a call id count for nothing', () => {
    const snap = processTimelineEventList([
      call('invite', 'c1', {}, { id: '$inv' }),
      call('hangup', 'c1', {}, { id: '$hang' }),
      makeEvent('m.call.invite', { call_id: '' }, { id: '$noid' }),
    ]);
    expect(ids(snap.messages)).toEqual(['$inv', '$noid']);
    expect([...snap.callsMap.keys()]).toEqual(['c1']);
  });
});
