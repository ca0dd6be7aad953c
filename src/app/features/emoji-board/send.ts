// What the composer sends for a board choice other than a Unicode emoji: a
// sticker event, or a message made of one custom emoji.
import type { MatrixClient } from 'matrix-js-sdk';
import { sanitizeText } from '../../shared/utils/sanitize';
import { EVENT_STICKER } from '../media';
import type { PackImage } from './imagePacks';

/** A sticker's content: its description (else shortcode), its image info (else none) and its MXC URI. */
export function stickerContent(image: PackImage): Record<string, unknown> {
  return { body: image.body ?? image.shortcode, info: image.info ? { ...image.info } : {}, url: image.url };
}

/** A message of one custom emoji: the shortcode as text, the picture as an emoticon image. */
export function customEmojiContent(mxc: string, shortcode: string, label?: string): Record<string, unknown> {
  const code = `:${shortcode}:`;
  const alt = sanitizeText(label ?? code);
  return {
    msgtype: 'm.text',
    body: code,
    format: 'org.matrix.custom.html',
    formatted_body: `<img data-mx-emoticon src="${sanitizeText(mxc)}" alt="${alt}" title="${sanitizeText(code)}" height="32" />`,
  };
}

export function sendSticker(client: MatrixClient, roomId: string, image: PackImage): Promise<unknown> {
  return client.sendEvent(roomId, EVENT_STICKER as never, stickerContent(image) as never);
}

export function sendCustomEmoji(client: MatrixClient, roomId: string, mxc: string, shortcode: string, label?: string): Promise<unknown> {
  return client.sendEvent(roomId, 'm.room.message' as never, customEmojiContent(mxc, shortcode, label) as never);
}
