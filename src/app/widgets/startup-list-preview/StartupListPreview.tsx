import type { ReactNode } from 'react';
import { formatTime } from '../../entities/message/time';
import { useTranslation } from '../../shared/i18n';
import { Avatar, Spinner } from '../../shared/ui';
import type { PreviewRow, PreviewSection } from '../../system/state/rooms/listPreviewReader';
import '../../shared/ui/roomRow.css';
import './StartupListPreview.css';

/**
 * The chat list as it was when the page last ran, drawn while the client
 * starts: the user sees their chats at once. It is only a picture (nothing
 * can be chosen yet); the messenger takes its place when it is ready.
 *
 * The start-up screen draws it before the messenger's code has loaded (and
 * the messenger's splash draws it again once it has), so it uses nothing of
 * the messenger: its rows take the list's own look from the toolkit's row
 * stylesheet, which the main bundle carries.
 */
export function StartupListPreview({ section, rows, corner, children }: { section: PreviewSection; rows: readonly PreviewRow[]; corner?: ReactNode; children?: ReactNode }) {
  const { t, language } = useTranslation();
  const now = Date.now();
  const title = t(section === 'chats' ? 'nav.chats' : 'nav.groups');
  return (
    <div className="vy-startup-preview" aria-busy="true" data-testid="startup-preview">
      <div className="vy-startup-preview__rail" aria-hidden="true" />
      <div className="vy-startup-preview__sidebar">
        <h1 className="vy-startup-preview__title">{title}</h1>
        <ul className="vy-startup-preview__rows" aria-label={title}>
          {rows.map((row) => (
            <li key={row.roomId} className="vy-room-row vy-startup-preview__row" aria-disabled="true">
              <span className="vy-room-row__avatar">
                <Avatar name={row.name} size={40} decorative />
              </span>
              <span className="vy-room-row__name">{row.name}</span>
              <span className="vy-room-row__time">{row.ts > 0 ? formatTime(row.ts, t, now, language) : ''}</span>
              <span className="vy-room-row__preview">{row.text}</span>
            </li>
          ))}
        </ul>
      </div>
      <div className="vy-startup-preview__main">
        {corner && <div className="vy-startup-preview__corner">{corner}</div>}
        <p className="vy-startup-preview__status" role="status">
          <Spinner size="sm" /> {t('common.connecting')}
        </p>
        {children}
      </div>
    </div>
  );
}
