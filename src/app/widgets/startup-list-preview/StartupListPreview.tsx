import { useMemo, type CSSProperties, type ReactNode } from 'react';
import { Archive, Pin, Search } from 'lucide-react';
import { formatTime } from '../../entities/message/time';
import { PREVIEW_ICONS } from '../../features/chat-list/previewIcons';
import { useTranslation } from '../../shared/i18n';
import { Avatar, Badge, Icon, Spinner, cx, presenceClass } from '../../shared/ui';
import { getFallbackSession } from '../../system/session/session';
import { pictureFrame, type PreviewRow, type PreviewSection } from '../../system/state/rooms/listPreviewReader';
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
 * stylesheet, and its frame (rail, list panel at the user's width, heading,
 * search box) has the messenger's geometry, so the rows stay where they are
 * when the live list takes over.
 */
export function StartupListPreview({
  section,
  rows,
  userId = getFallbackSession()?.userId,
  corner,
  children,
}: {
  section: PreviewSection;
  rows: readonly PreviewRow[];
  /** Whose picture it is (the stored session's user by default). */
  userId?: string | null;
  corner?: ReactNode;
  children?: ReactNode;
}) {
  const { t, language } = useTranslation();
  const now = Date.now();
  const frame = useMemo(() => pictureFrame(userId), [userId]);
  const groups = section === 'groups';
  const title = t(groups ? 'groups.my_groups' : 'chats.title');
  return (
    <div className="vy-startup-preview" aria-busy="true" data-testid="startup-preview">
      <div className="vy-startup-preview__rail" aria-hidden="true" />
      <div className="vy-startup-preview__sidebar" style={{ '--vy-startup-sidebar-width': `${frame.sidebarWidth}px` } as CSSProperties}>
        <header className="vy-startup-preview__header">
          <h1 className="vy-startup-preview__title">{title}</h1>
          {/* An older picture without the count keeps the line's height. */}
          <p className="vy-startup-preview__subtitle">{groups ? (frame.groupCount === null ? '\u00a0' : t('groups.count', { count: frame.groupCount })) : t('chats.all_conversations')}</p>
        </header>
        <div className="vy-startup-preview__inert" aria-hidden="true" inert>
          {groups && (
            <div className="vy-startup-preview__tabs vy-segmented">
              <div className="vy-segmented__track">
                <span className="vy-segmented__option vy-segmented__option--selected">{t('groups.tab_my')}</span>
                <span className="vy-segmented__option">{t('groups.tab_public')}</span>
              </div>
            </div>
          )}
          <div className="vy-startup-preview__search">
            <span className="vy-input vy-input--md">
              <span className="vy-input__adornment">
                <Icon icon={Search} size={16} />
              </span>
              <input className="vy-input__control" placeholder={t('chats.search')} tabIndex={-1} readOnly />
            </span>
          </div>
        </div>
        <ul className="vy-startup-preview__rows" aria-label={title}>
          {Array.from({ length: frame.invites[section] }, (_, i) => (
            <li key={`invite${i}`} className="vy-startup-preview__invite" aria-hidden="true" />
          ))}
          {!groups && frame.archive && (
            <li className="vy-room-row vy-startup-preview__row" aria-disabled="true">
              <span className="vy-room-row__avatar vy-startup-preview__archive">
                <Icon icon={Archive} size={20} />
              </span>
              <span className="vy-room-row__name">{t('chats.archive')}</span>
              <span className="vy-room-row__time">{frame.archive.ts > 0 ? formatTime(frame.archive.ts, t, now, language) : ''}</span>
              <span className="vy-room-row__preview">{frame.archive.text}</span>
              <span className="vy-room-row__meta">
                <Badge count={frame.archive.unread} tone="muted" label={t('chats.unread_count', { count: frame.archive.unread })} />
              </span>
            </li>
          )}
          {rows.map((row) => (
            <li
              key={row.roomId}
              className={cx('vy-room-row vy-startup-preview__row', row.unread > 0 && 'vy-room-row--unread', row.roomId === frame.selectedRoomId && 'vy-room-row--selected')}
              aria-disabled="true"
              aria-current={row.roomId === frame.selectedRoomId || undefined}
            >
              <span className={cx('vy-room-row__avatar', row.presence && presenceClass(row.presence))}>
                <Avatar name={row.name} size={40} decorative />
              </span>
              <span className="vy-room-row__name">{row.name}</span>
              {row.role && <span className={`vy-role vy-role--${row.role}`}>{t(`chats.role_${row.role}`)}</span>}
              <span className="vy-room-row__time">{row.ts > 0 ? formatTime(row.ts, t, now, language) : ''}</span>
              <span className="vy-room-row__preview">
                {row.icon && PREVIEW_ICONS[row.icon] && <Icon icon={PREVIEW_ICONS[row.icon]!} size={14} className="vy-room-row__preview-icon" />}
                {row.text}
              </span>
              <span className="vy-room-row__meta">
                {row.pinned && <Icon icon={Pin} size={14} className="vy-room-row__pin" label={t('chats.pinned')} />}
                {row.muted && (
                  <span className="vy-room-row__muted" role="img" aria-label={t('chats.muted')}>
                    ●
                  </span>
                )}
                <Badge count={row.unread} tone={row.highlight > 0 ? 'danger' : 'accent'} label={t('chats.unread_count', { count: row.unread })} />
              </span>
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
