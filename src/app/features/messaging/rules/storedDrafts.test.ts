import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import { MAX_STORED_DRAFT_LENGTH, parseStoredDrafts, serializeDrafts, type ComposerDrafts } from './drafts';

describe('stored drafts', () => {
  it('keeps text and reply targets across a round trip, but not edits', () => {
    const drafts: ComposerDrafts = {
      '!a:hs': { text: 'half written', replyToEventId: '$r', edit: { eventId: '$e', text: 'x' } },
      '!b:hs': { text: '', replyToEventId: null, edit: { eventId: '$e', text: 'only an edit' } },
      '!c:hs': { text: '', replyToEventId: '$only-reply', edit: null },
    };
    expect(parseStoredDrafts(serializeDrafts(drafts))).toEqual({
      '!a:hs': { text: 'half written', replyToEventId: '$r', edit: null },
      '!c:hs': { text: '', replyToEventId: '$only-reply', edit: null },
    });
    expect(serializeDrafts({})).toBeNull();
  });

  it.each([
    ['not JSON', '{nope'],
    ['an array', '[1,2]'],
    ['a number', '42'],
    ['a room id that is not one', JSON.stringify({ 'not-a-room': { text: 'x' } })],
    ['wrong member types', JSON.stringify({ '!a:hs': { text: 5, replyToEventId: {} } })],
    ['a reply target that is no event id', JSON.stringify({ '!a:hs': { replyToEventId: 'javascript:' } })],
  ])('drops what is malformed: %s', (_name, raw) => {
    expect(parseStoredDrafts(raw)).toEqual({});
  });

  it('cuts an over-long text', () => {
    const parsed = parseStoredDrafts(JSON.stringify({ '!a:hs': { text: 'x'.repeat(MAX_STORED_DRAFT_LENGTH + 10) } }));
    expect(parsed['!a:hs'].text).toHaveLength(MAX_STORED_DRAFT_LENGTH);
  });

  it('never throws on any stored value and always yields well-formed drafts', () => {
    fc.assert(
      fc.property(fc.oneof(fc.string(), fc.json(), fc.dictionary(fc.string(), fc.anything()).map((v) => JSON.stringify(v))), (raw) => {
        const parsed = parseStoredDrafts(raw);
        for (const [roomId, draft] of Object.entries(parsed)) {
          expect(roomId.startsWith('!')).toBe(true);
          expect(typeof draft.text).toBe('string');
          expect(draft.edit).toBeNull();
          expect(draft.text !== '' || draft.replyToEventId !== null).toBe(true);
        }
      }),
    );
  });
});
