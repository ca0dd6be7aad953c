// A message's text: its sanitised HTML when it has some, else the plain body,
// drawn as elements with emotions, links, pills, code blocks and spoilers.
import { memo, useMemo } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import {
  HTML_FORMAT,
  createPillLookup,
  renderMessageHtml,
  renderPlainBody,
  renderPureEmotions,
  type MessageRenderOptions,
} from '../../entities/message';
import { useTranslation } from '../../shared/i18n';
import { CHAT_BODY_COMPONENTS } from './bodyParts';

export interface MessageBodyProps {
  client: MatrixClient;
  roomId: string;
  /** The plain body, a reply's fallback already removed. */
  body: string;
  format?: unknown;
  formattedBody?: unknown;
  /** Draw the emotions alone, large. */
  pureEmotion?: boolean;
}

export const MessageBody = memo(function MessageBody({ client, roomId, body, format, formattedBody, pureEmotion }: MessageBodyProps) {
  const { t } = useTranslation();
  const options = useMemo<MessageRenderOptions>(
    () => ({ t, pills: createPillLookup(client, roomId), components: CHAT_BODY_COMPONENTS }),
    [t, client, roomId],
  );
  const drawn = useMemo(() => {
    if (pureEmotion) return { kind: 'emotions', nodes: renderPureEmotions(body, options) };
    const html = format === HTML_FORMAT && typeof formattedBody === 'string' ? renderMessageHtml(formattedBody, options) : null;
    // HTML that sanitises to nothing falls back to the plain body.
    return html ? { kind: 'html', nodes: html } : { kind: 'plain', nodes: renderPlainBody(body, options) };
  }, [pureEmotion, body, format, formattedBody, options]);
  return <div className={`vy-body vy-body--${drawn.kind}`}>{drawn.nodes}</div>;
});
