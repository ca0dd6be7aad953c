import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { formatTime } from '../../../entities/message/time';
import { PANEL_WIDTH_KEY_PREFIX } from '../../../shared/ui/panelWidth';
import { CHAT_LIST_PANEL_NAME, PANEL_WIDTH_DEFAULT, PANEL_WIDTH_MAX, PANEL_WIDTH_MIN } from '../navigation/layout';
import { NAVIGATION_STORAGE_KEY } from '../navigation/navigationStore';
import {
  LIST_PANEL,
  LIST_PREVIEW_KEY,
  LIST_PREVIEW_ROWS,
  NAVIGATION_RECORD_KEY,
  PREVIEW_ICON_TYPES,
  PREVIEW_TEXT_MAX,
  loadListPreview,
  parseListPreview,
  pictureFrame,
  startupPicture,
  storedRoom,
  storedSection,
  type KeyValueStorage,
} from './listPreviewReader';

function memoryStorage(items: Record<string, string> = {}): KeyValueStorage {
  const map = new Map(Object.entries(items));
  return { getItem: (k) => map.get(k) ?? null, setItem: (k, v) => void map.set(k, v), removeItem: (k) => void map.delete(k) };
}

const NO_MARKS = { highlight: 0, pinned: false, muted: false, role: null, presence: null, icon: null };
const row = (id: string, extra: Record<string, unknown> = {}) => ({ roomId: id, name: `Room ${id}`, text: 'hi', ts: 1_700_000_000_000, unread: 0, ...NO_MARKS, ...extra });
/** A row as pictures stored before the marks were kept. */
const oldRow = (id: string) => ({ roomId: id, name: `Room ${id}`, text: 'hi', ts: 1_700_000_000_000, unread: 3 });
const stored = (value: unknown) => JSON.stringify(value);
const navigation = (section: unknown) => JSON.stringify({ state: { activeSection: section, selectedRoomId: null }, version: 0 });

describe('reading the stored list picture', () => {
  it.each<[string, string | null, string, unknown]>([
    ['its own user', stored({ userId: '@me:hs', chats: [row('!a:hs')], groups: [] }), '@me:hs', { chats: [row('!a:hs')], groups: [] }],
    ["another user's picture", stored({ userId: '@other:hs', chats: [row('!a:hs')], groups: [] }), '@me:hs', null],
    ['no user to compare with', stored({ userId: '', chats: [row('!a:hs')] }), '', null],
    ['nothing stored', null, '@me:hs', null],
    ['malformed JSON', '{"userId":"@me:hs","chats":[', '@me:hs', null],
    ['a list at the top', stored([{ userId: '@me:hs' }]), '@me:hs', null],
    ['a bare value', stored('@me:hs'), '@me:hs', null],
    ['lists of the wrong type', stored({ userId: '@me:hs', chats: 'nope', groups: { 0: row('!a:hs') } }), '@me:hs', { chats: [], groups: [] }],
    [
      'rows of the wrong shape are left out',
      stored({ userId: '@me:hs', chats: [null, 7, 'x', { roomId: 'no-bang', name: 'x' }, { roomId: '!n:hs', name: 5 }, { roomId: '!ok:hs', name: 'Ok' }] }),
      '@me:hs',
      { chats: [{ roomId: '!ok:hs', name: 'Ok', text: '', ts: 0, unread: 0, ...NO_MARKS }], groups: [] },
    ],
    [
      'numbers out of range read as none',
      stored({ userId: '@me:hs', groups: [row('!a:hs', { ts: 1e300, unread: -3 }), row('!b:hs', { ts: -5, unread: 2.7 }), row('!c:hs', { ts: '5', unread: '9' })] }),
      '@me:hs',
      { chats: [], groups: [row('!a:hs', { ts: 0 }), row('!b:hs', { ts: 0, unread: 2 }), row('!c:hs', { ts: 0 })] },
    ],
    ['a picture stored before the marks were kept', stored({ userId: '@me:hs', chats: [oldRow('!a:hs')] }), '@me:hs', { chats: [row('!a:hs', { unread: 3 })], groups: [] }],
    [
      'marks are read as stored',
      stored({ userId: '@me:hs', groups: [row('!a:hs', { unread: 5, highlight: 2, pinned: true, muted: true, role: 'admin' }), row('!b:hs', { role: 'member', presence: 'unavailable', icon: 'voice' })] }),
      '@me:hs',
      { chats: [], groups: [row('!a:hs', { unread: 5, highlight: 2, pinned: true, muted: true, role: 'admin' }), row('!b:hs', { role: 'member', presence: 'unavailable', icon: 'voice' })] },
    ],
    [
      'marks of the wrong shape read as absent',
      stored({
        userId: '@me:hs',
        groups: [
          row('!a:hs', { highlight: -2, pinned: 'yes', muted: 1, role: 'owner', presence: 'away', icon: 'text' }),
          row('!b:hs', { highlight: Infinity, pinned: {}, muted: [true], role: { admin: true }, presence: ['online'] }),
          row('!c:hs', { highlight: '3', pinned: null, role: '__proto__', presence: 'toString', icon: { image: true } }),
        ],
      }),
      '@me:hs',
      { chats: [], groups: [row('!a:hs'), row('!b:hs'), row('!c:hs')] },
    ],
    ['a room listed twice is drawn once', stored({ userId: '@me:hs', chats: [row('!a:hs'), row('!a:hs', { name: 'Again' })] }), '@me:hs', { chats: [row('!a:hs')], groups: [] }],
  ])('%s', (_, raw, userId, expected) => {
    const parsed = parseListPreview(raw, userId);
    expect(parsed === null ? null : { chats: parsed.chats, groups: parsed.groups }).toEqual(expected);
  });

  it.each<[string, unknown, number | null]>([
    ['a count', 7, 7],
    ['none', 0, 0],
    ['not kept (an older picture)', undefined, null],
    ['negative', -1, null],
    ['a fraction', 1.5, null],
    ['beyond a safe integer', 2 ** 60, null],
    ['text', '3', null],
  ])('the group count: %s', (_, groupCount, expected) => {
    expect(parseListPreview(stored({ userId: '@me:hs', groups: [row('!a:hs')], groupCount }), '@me:hs')?.groupCount).toBe(expected);
  });

  it.each<[string, unknown, unknown]>([
    ['an entry', { text: 'Bob: hi', ts: 1_700_000_000_000, unread: 2 }, { text: 'Bob: hi', ts: 1_700_000_000_000, unread: 2 }],
    ['none (or an older picture)', undefined, null],
    ['not an entry', 'Archive', null],
    ['fields of the wrong shape', { text: { html: '<b>' }, ts: 1e300, unread: -4 }, { text: '', ts: 0, unread: 0 }],
    ['a long line', { text: 'x'.repeat(PREVIEW_TEXT_MAX + 9) }, { text: 'x'.repeat(PREVIEW_TEXT_MAX), ts: 0, unread: 0 }],
  ])('the archive entry: %s', (_, archive, expected) => {
    expect(parseListPreview(stored({ userId: '@me:hs', chats: [row('!a:hs')], archive }), '@me:hs')?.archive).toEqual(expected);
  });

  it.each<[string, unknown, unknown]>([
    ['counts per list', { chats: 2, groups: 1 }, { chats: 2, groups: 1 }],
    ['none kept (an older picture)', undefined, { chats: 0, groups: 0 }],
    ['counts of the wrong shape', { chats: -1, groups: '3' }, { chats: 0, groups: 0 }],
    ['more than a screen holds', { chats: 1e9, groups: Infinity }, { chats: LIST_PREVIEW_ROWS, groups: 0 }],
    ['not a record', [4, 4], { chats: 0, groups: 0 }],
  ])('the invites above the rows: %s', (_, invites, expected) => {
    expect(parseListPreview(stored({ userId: '@me:hs', chats: [row('!a:hs')], invites }), '@me:hs')?.invites).toEqual(expected);
  });

  it('keeps at most a screenful of rows and short texts', () => {
    const long = 'x'.repeat(PREVIEW_TEXT_MAX * 3);
    const rows = Array.from({ length: LIST_PREVIEW_ROWS + 10 }, (_, i) => row(`!r${i}:hs`, { name: long, text: long }));
    const parsed = parseListPreview(stored({ userId: '@me:hs', groups: rows }), '@me:hs')!;
    expect(parsed.groups).toHaveLength(LIST_PREVIEW_ROWS);
    expect(parsed.groups.every((r) => r.name.length === PREVIEW_TEXT_MAX && r.text.length === PREVIEW_TEXT_MAX)).toBe(true);
  });

  it('reads nothing, without throwing, from storage the browser refuses', () => {
    const refusing: KeyValueStorage = {
      getItem: () => {
        throw new DOMException('denied', 'SecurityError');
      },
      setItem: () => undefined,
      removeItem: () => undefined,
    };
    expect(loadListPreview('@me:hs', refusing)).toBeNull();
    expect(loadListPreview('@me:hs', null)).toBeNull();
    expect(storedSection(refusing)).toBe('chats');
    expect(startupPicture('@me:hs', 'chats', refusing)).toBeNull();
  });
});

describe("the picture's frame", () => {
  const widthKey = PANEL_WIDTH_KEY_PREFIX + CHAT_LIST_PANEL_NAME;

  it("reads the list panel's width by the messenger's own rule", () => {
    expect(LIST_PANEL).toEqual({ name: CHAT_LIST_PANEL_NAME, min: PANEL_WIDTH_MIN, max: PANEL_WIDTH_MAX, width: PANEL_WIDTH_DEFAULT });
  });

  it.each<[string, string | undefined, number]>([
    ['the width the user left', '512', 512],
    ['nothing stored: the default', undefined, PANEL_WIDTH_DEFAULT],
    ['below the least width', '100', PANEL_WIDTH_DEFAULT],
    ['beyond the widest', '9000', PANEL_WIDTH_DEFAULT],
    ['not a whole number', '400.5', PANEL_WIDTH_DEFAULT],
    ['not a number', '1e3', PANEL_WIDTH_DEFAULT],
  ])('the list panel: %s', (_, raw, width) => {
    expect(pictureFrame('@me:hs', memoryStorage(raw === undefined ? {} : { [widthKey]: raw })).sidebarWidth).toBe(width);
  });

  it("takes the group count from its own user's picture only, and never throws", () => {
    const storage = memoryStorage({ [LIST_PREVIEW_KEY]: stored({ userId: '@me:hs', groups: [], groupCount: 4 }) });
    expect(pictureFrame('@me:hs', storage).groupCount).toBe(4);
    expect(pictureFrame('@other:hs', storage).groupCount).toBeNull();
    expect(pictureFrame(null, storage).groupCount).toBeNull();
    const refusing: KeyValueStorage = {
      getItem: () => {
        throw new DOMException('denied', 'SecurityError');
      },
      setItem: () => undefined,
      removeItem: () => undefined,
    };
    expect(pictureFrame('@me:hs', refusing)).toEqual({ sidebarWidth: PANEL_WIDTH_DEFAULT, groupCount: null, archive: null, invites: { chats: 0, groups: 0 }, selectedRoomId: null });
  });
});

describe('the section the messenger opens on', () => {
  it('is read from the same record the messenger keeps it in', () => {
    expect(NAVIGATION_RECORD_KEY).toBe(NAVIGATION_STORAGE_KEY);
  });

  it.each<[string, string | null, string]>([
    ['no record: the default', null, 'chats'],
    ['the groups', navigation('groups'), 'groups'],
    ['another section', navigation('settings'), 'settings'],
    ['an unknown section', navigation('../../etc'), 'chats'],
    ['a damaged record', '{"state":', 'chats'],
    ['a record of another shape', JSON.stringify({ state: null }), 'chats'],
    ['a bare value', '42', 'chats'],
  ])('%s', (_, raw, section) => {
    expect(storedSection(memoryStorage(raw === null ? {} : { [NAVIGATION_RECORD_KEY]: raw }))).toBe(section);
  });
});

describe('the chat the messenger reopens', () => {
  const record = (selectedRoomId: unknown) => JSON.stringify({ state: { activeSection: 'chats', selectedRoomId }, version: 0 });
  it.each<[string, string | null, string | null]>([
    ['a chat', record('!a:hs'), '!a:hs'],
    ['none', record(null), null],
    ['an empty id', record(''), null],
    ['not a string', record({ id: '!a:hs' }), null],
    ['no record', null, null],
    ['a damaged record', '{"state":', null],
  ])('%s', (_, raw, roomId) => {
    const storage = memoryStorage(raw === null ? {} : { [NAVIGATION_RECORD_KEY]: raw });
    expect(storedRoom(storage)).toBe(roomId);
    expect(pictureFrame('@me:hs', storage).selectedRoomId).toBe(roomId);
  });
});

describe('the start-up picture', () => {
  const storage = memoryStorage({ [LIST_PREVIEW_KEY]: stored({ userId: '@me:hs', chats: [], groups: [row('!g:hs')] }) });

  it.each<[string, string | null, string, boolean]>([
    ["the session's user, on a list the picture has rows for", '@me:hs', 'groups', true],
    ['no session', null, 'groups', false],
    ["another account's session", '@other:hs', 'groups', false],
    ['a list the picture holds no rows for', '@me:hs', 'chats', false],
    ['a section without a list', '@me:hs', 'settings', false],
  ])('%s', (_, userId, section, drawn) => {
    const picture = startupPicture(userId, section, storage);
    expect(picture).toEqual(drawn ? { section, rows: [row('!g:hs')] } : null);
  });

  it('never throws on whatever is stored, and draws only rows a screen can show', () => {
    const hostileRow = fc.record(
      {
        roomId: fc.oneof(fc.string(), fc.string().map((s) => `!${s}`), fc.anything()),
        name: fc.oneof(fc.string({ maxLength: 300 }), fc.anything()),
        text: fc.oneof(fc.string({ maxLength: 300 }), fc.anything()),
        ts: fc.oneof(fc.double(), fc.integer(), fc.constantFrom(Number.MAX_VALUE, -1, 8.64e15, 8.64e15 + 1), fc.anything()),
        unread: fc.oneof(fc.double(), fc.integer(), fc.anything()),
        highlight: fc.oneof(fc.double(), fc.integer(), fc.anything()),
        pinned: fc.oneof(fc.boolean(), fc.anything()),
        muted: fc.oneof(fc.boolean(), fc.anything()),
        role: fc.oneof(fc.constantFrom('admin', 'mod', 'member', 'owner', 'constructor', 'toString'), fc.anything()),
        presence: fc.oneof(fc.constantFrom('online', 'unavailable', 'offline', 'away', '__proto__'), fc.anything()),
        icon: fc.oneof(fc.constantFrom(...PREVIEW_ICON_TYPES, 'text', 'constructor'), fc.anything()),
      },
      { requiredKeys: [] },
    );
    const hostileRecord = fc
      .record(
        {
          userId: fc.constantFrom('@me:hs', '@other:hs'),
          chats: fc.oneof(fc.array(hostileRow, { maxLength: 60 }), fc.anything()),
          groups: fc.oneof(fc.array(hostileRow, { maxLength: 60 }), fc.anything()),
          groupCount: fc.oneof(fc.integer(), fc.double(), fc.anything()),
          archive: fc.oneof(hostileRow, fc.anything()),
          invites: fc.oneof(fc.record({ chats: fc.anything(), groups: fc.oneof(fc.integer(), fc.double()) }, { requiredKeys: [] }), fc.anything()),
        },
        { requiredKeys: ['userId'] },
      )
      .map((v) => JSON.stringify(v));
    const raw = fc.oneof(fc.string(), fc.json(), hostileRecord);
    const t = (key: string) => key;
    fc.assert(
      fc.property(raw, fc.oneof(fc.constantFrom('chats', 'groups', 'settings'), fc.string()), (text, section) => {
        const picture = startupPicture('@me:hs', section, memoryStorage({ [LIST_PREVIEW_KEY]: text, [NAVIGATION_RECORD_KEY]: text }));
        storedSection(memoryStorage({ [NAVIGATION_RECORD_KEY]: text }));
        const reopened = storedRoom(memoryStorage({ [NAVIGATION_RECORD_KEY]: text }));
        expect(reopened === null || (typeof reopened === 'string' && reopened !== '')).toBe(true);
        const { groupCount, archive, invites } = pictureFrame('@me:hs', memoryStorage({ [LIST_PREVIEW_KEY]: text }));
        for (const n of [invites.chats, invites.groups]) expect(Number.isInteger(n) && n >= 0 && n <= LIST_PREVIEW_ROWS).toBe(true);
        expect(groupCount === null || (Number.isSafeInteger(groupCount) && groupCount >= 0)).toBe(true);
        if (archive) {
          expect(typeof archive.text === 'string' && archive.text.length <= PREVIEW_TEXT_MAX).toBe(true);
          expect(Number.isInteger(archive.unread) && archive.unread >= 0).toBe(true);
          if (archive.ts > 0) expect(() => formatTime(archive.ts, t, Date.now(), 'en')).not.toThrow();
        }
        if (!picture) return;
        expect(['chats', 'groups']).toContain(picture.section);
        expect(picture.rows.length).toBeGreaterThan(0);
        expect(picture.rows.length).toBeLessThanOrEqual(LIST_PREVIEW_ROWS);
        expect(new Set(picture.rows.map((r) => r.roomId)).size).toBe(picture.rows.length);
        for (const r of picture.rows) {
          expect(r.roomId.startsWith('!')).toBe(true);
          expect(typeof r.name === 'string' && r.name.length <= PREVIEW_TEXT_MAX).toBe(true);
          expect(typeof r.text === 'string' && r.text.length <= PREVIEW_TEXT_MAX).toBe(true);
          expect(Number.isInteger(r.unread) && r.unread >= 0).toBe(true);
          expect(Number.isInteger(r.highlight) && r.highlight >= 0).toBe(true);
          expect(typeof r.pinned === 'boolean' && typeof r.muted === 'boolean').toBe(true);
          // The role picks a text key and a class name: only the known ones.
          expect([null, 'admin', 'mod', 'member']).toContain(r.role);
          expect([null, 'online', 'unavailable', 'offline']).toContain(r.presence);
          expect(r.icon === null || PREVIEW_ICON_TYPES.includes(r.icon)).toBe(true);
          // The row's time label is drawn from it: it must be a time a date can hold.
          if (r.ts > 0) expect(() => formatTime(r.ts, t, Date.now(), 'en')).not.toThrow();
          else expect(r.ts).toBe(0);
        }
      }),
      { numRuns: 300 },
    );
  });
});
