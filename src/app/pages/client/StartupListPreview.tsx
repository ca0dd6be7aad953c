import type { ReactNode } from 'react';
import { formatListTime } from '../../features/chat-list/rules';
import { useTranslation } from '../../shared/i18n';
import { Avatar, Spinner } from '../../shared/ui';
import type { ListPreview, PreviewRow } from '../../system/state/rooms/listPreview';
import './StartupListPreview.css';

export type PreviewSection = 'chats' | 'groups';

/** The rows to draw for the section the messenger will open on, or null when the preview has none for it. */
export function previewRows(preview: ListPreview | null, section: string): PreviewRow[] | null {
  if (!preview || (section !== 'chats' && section !== 'groups')) return null;
  const rows = preview[section];
  return rows.length ? rows : null;
}

/**
 * The chat list as it was when the page last ran, drawn while the client
 * starts: the user sees their chats at once. It is only a picture (nothing
 * can be chosen yet); the messenger takes its place when it is ready.
 */
export function StartupListPreview({ section, rows, corner, children }: { section: PreviewSection; rows: PreviewRow[]; corner?: ReactNode; children?: ReactNode }) {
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
              <span className="vy-room-row__time">{row.ts ? formatListTime(row.ts, now, language, t) : ''}</span>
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
