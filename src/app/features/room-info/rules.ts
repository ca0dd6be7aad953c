// What room info lists from the loaded timeline: pictures and videos, files
// and links, the newest 50 of each, newest first.
import type { MatrixEvent } from 'matrix-js-sdk';
import { isRecord } from '../../shared/utils/values';

export const SHARED_LIMIT = 50;

export interface SharedMedia {
  eventId: string;
  url: string;
  body: string;
  ts: number;
}

export interface SharedFile {
  eventId: string;
  name?: string;
  size?: number;
  ts: number;
}

export interface SharedLink {
  key: string;
  url: string;
  ts: number;
}

export interface SharedContent {
  media: SharedMedia[];
  files: SharedFile[];
  links: SharedLink[];
}

const LINK = /https?:\/\/\S+/g;

/** Every match of "http://" or "https://" and the characters up to the next white space. */
export function linksInText(text: string): string[] {
  return text.match(LINK) ?? [];
}

/** The shared content of the events (oldest first, as a timeline holds them). */
export function sharedContent(events: readonly MatrixEvent[]): SharedContent {
  const media: SharedMedia[] = [];
  const files: SharedFile[] = [];
  const links: SharedLink[] = [];
  for (let i = events.length - 1; i >= 0; i--) {
    const event = events[i];
    if (event.getType() !== 'm.room.message' || event.isRedacted()) continue;
    const content = event.getContent();
    const id = event.getId() ?? `local-${i}`;
    const ts = event.getTs();
    const body = typeof content.body === 'string' ? content.body : '';
    switch (content.msgtype) {
      case 'm.image':
      case 'm.video':
        // Encrypted media have no plain address to draw a thumbnail from.
        if (media.length < SHARED_LIMIT && typeof content.url === 'string' && content.url.startsWith('mxc://')) media.push({ eventId: id, url: content.url, body, ts });
        break;
      case 'm.file':
      case 'm.audio': {
        if (files.length >= SHARED_LIMIT) break;
        const info = isRecord(content.info) ? content.info : {};
        const size = typeof info.size === 'number' && Number.isFinite(info.size) && info.size >= 0 ? info.size : undefined;
        files.push({ eventId: id, name: body || undefined, size, ts });
        break;
      }
      case 'm.text': {
        // Within one message the links keep their order.
        for (const [n, url] of linksInText(body).entries()) {
          if (links.length >= SHARED_LIMIT) break;
          links.push({ key: `${id}:${n}`, url, ts });
        }
        break;
      }
    }
  }
  return { media, files, links };
}

/** A file size in KB with one decimal. */
export function fileSizeKb(bytes: number): string {
  return `${(bytes / 1024).toFixed(1)} KB`;
}
