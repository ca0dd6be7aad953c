// What a message shows when drawing it failed: its plain text, or a short
// notice when it has none. One broken event never takes more than its row.
import type { MatrixEvent } from 'matrix-js-sdk';
import { useTranslation } from '../../shared/i18n';

/** The plain `body` of an event, when it has a non-empty one. */
export function plainBodyOf(event: MatrixEvent | null | undefined): string | null {
  try {
    const body = event?.getContent()?.body;
    return typeof body === 'string' && body.trim() !== '' ? body : null;
  } catch {
    return null;
  }
}

export function MessageFallback({ event, inline = false }: { event: MatrixEvent | null | undefined; inline?: boolean }) {
  const { t } = useTranslation();
  const body = plainBodyOf(event);
  const text = body ?? t('message.could_not_be_shown');
  if (inline) return <div className="vy-body vy-body--fallback">{text}</div>;
  return (
    <div className="vy-msg vy-msg--fallback" data-testid="message-fallback">
      <div className="vy-msg__gutter" />
      <div className="vy-msg__main">
        <div className="vy-bubble">
          <div className="vy-body vy-body--fallback">{text}</div>
        </div>
      </div>
    </div>
  );
}
