// The media of a bubble: which part it draws (picture, video, audio, voice,
// file card, sticker or the unavailable placeholder) and whether that part
// takes the place of the text, each part behind its own error boundary.
import type { ReactNode } from 'react';
import type { MatrixClient, MatrixEvent } from 'matrix-js-sdk';
import type { BubbleContent } from '../../entities/message';
import { BubbleMedia, useMessageMedia } from '../../features/media';
import { ErrorBoundary } from '../../shared/ui';

export interface BubbleMediaPart {
  node: ReactNode;
  /** A voice message whose audio can play: its text (the file name) is not drawn. */
  voiceAvailable: boolean;
  /** The part already shows what the text would (a file's name, a sticker). */
  replacesText: boolean;
  /** Drawn without the bubble's background (stickers). */
  bare: boolean;
}

export function useBubbleMedia(client: MatrixClient, event: MatrixEvent, bubble: BubbleContent, senderName: string): BubbleMediaPart {
  const media = useMessageMedia(bubble.content, event.getType(), client);
  const kind = media.view.kind;
  if (kind === null || bubble.isDecryptionFailure) return { node: null, voiceAvailable: false, replacesText: false, bare: false };
  const node = (
    <ErrorBoundary area="message-media" reportKey={event.getId()} fallback={null}>
      <BubbleMedia client={client} media={media} senderName={senderName} timestamp={event.getTs()} />
    </ErrorBoundary>
  );
  return {
    node,
    voiceAvailable: kind === 'voice' && !media.unavailable,
    replacesText: kind === 'file' || kind === 'sticker',
    bare: kind === 'sticker' && !media.unavailable,
  };
}
