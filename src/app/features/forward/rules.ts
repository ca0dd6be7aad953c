// What a forwarded message carries: media and files as a copy of their
// content (encrypted media keep their `file` record, so the target room's
// members fetch and decrypt the same stored ciphertext), anything else as a
// quoted text naming the original sender; both with `veyra.forwarded`.

export const FORWARDED_KEY = 'veyra.forwarded';
export const MEDIA_MSGTYPES: ReadonlySet<string> = new Set(['m.file', 'm.image', 'm.video', 'm.audio']);

export interface ForwardedMeta {
  from_room: string;
  event_id: string;
  sender_id: string;
  sender_name: string;
}

export interface ForwardSource {
  roomId: string;
  eventId: string;
  senderId: string;
  /** The sender's member name in the source room, else the user id. */
  senderName: string;
  /** The event's own content. */
  content: Readonly<Record<string, unknown>>;
  /** The text its bubble shows (the accepted edit's, without a reply's quoted fallback). */
  shownBody: string;
}

/** Escapes the five characters HTML gives a meaning to. */
export function escapeForwardHtml(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;').replace(/'/g, '&#039;');
}

/** A copy of plain data that shares nothing with the original (anything else is dropped). */
function deepCopy(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(deepCopy);
  if (typeof value === 'object' && value !== null) {
    const out: Record<string, unknown> = {};
    for (const [key, inner] of Object.entries(value)) {
      if (key === '__proto__') continue;
      const copied = deepCopy(inner);
      if (copied !== undefined) out[key] = copied;
    }
    return out;
  }
  return typeof value === 'string' || typeof value === 'number' || typeof value === 'boolean' || value === null ? value : undefined;
}

export function buildForwardContent(source: ForwardSource): Record<string, unknown> {
  const meta: ForwardedMeta = {
    from_room: source.roomId,
    event_id: source.eventId,
    sender_id: source.senderId,
    sender_name: source.senderName,
  };
  const msgtype = source.content.msgtype;
  if (typeof msgtype === 'string' && MEDIA_MSGTYPES.has(msgtype)) {
    const copy = deepCopy(source.content) as Record<string, unknown>;
    delete copy['m.relates_to'];
    delete copy['m.new_content'];
    copy[FORWARDED_KEY] = meta;
    return copy;
  }
  return {
    msgtype: 'm.text',
    body: `Forwarded from ${source.senderName}:\n${source.shownBody}`,
    format: 'org.matrix.custom.html',
    formatted_body: `<blockquote><strong>Forwarded from ${escapeForwardHtml(source.senderName)}</strong><br/>${escapeForwardHtml(source.shownBody)}</blockquote>`,
    [FORWARDED_KEY]: meta,
  };
}

export interface ForwardRoomOption {
  roomId: string;
  name: string;
}

/** Rooms whose name (or id, for a room without a name) contains the query, ignoring case. */
export function filterForwardRooms<R extends ForwardRoomOption>(rooms: readonly R[], query: string): R[] {
  const q = query.trim().toLocaleLowerCase();
  if (q === '') return [...rooms];
  return rooms.filter((room) => (room.name !== '' ? room.name : room.roomId).toLocaleLowerCase().includes(q));
}
