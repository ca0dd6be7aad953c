// One-line rows: room events and the program's own notices, calls, and the
// divider between days.
import { memo } from 'react';
import {
  Ban,
  Image,
  Lock,
  Pencil,
  Phone,
  PhoneIncoming,
  PhoneMissed,
  PhoneOutgoing,
  Sparkles,
  Timer,
  Trash2,
  UserCheck,
  UserMinus,
  UserPen,
  UserPlus,
  UserX,
  Video,
} from 'lucide-react';
import type { MatrixEvent } from 'matrix-js-sdk';
import {
  formatClockTime,
  formatDayDivider,
  getCallRowView,
  resolveText,
  type CallSummary,
  type SystemRowIcon,
  type SystemRowText,
} from '../../entities/message';
import { useTranslation } from '../../shared/i18n';
import { Icon, cx, type IconComponent } from '../../shared/ui';

const SYSTEM_ICONS: Readonly<Record<SystemRowIcon, IconComponent>> = {
  'user-plus': UserPlus,
  'user-minus': UserMinus,
  'user-check': UserCheck,
  'user-x': UserX,
  'user-edit': UserPen,
  ban: Ban,
  sparkles: Sparkles,
  lock: Lock,
  edit: Pencil,
  image: Image,
  trash: Trash2,
  timer: Timer,
};

export interface SystemEventMessageProps {
  event: MatrixEvent;
  row: SystemRowText;
}

export const SystemEventMessage = memo(function SystemEventMessage({ event, row }: SystemEventMessageProps) {
  const { t } = useTranslation();
  return (
    <div className="vy-system-row" data-testid="system-row">
      <span className="vy-system-row__pill">
        <time className="vy-system-row__time">{formatClockTime(event.getTs())}</time>
        <Icon icon={SYSTEM_ICONS[row.icon]} size={14} className="vy-system-row__icon" />
        <span className="vy-system-row__text">{resolveText(row.text, t)}</span>
      </span>
    </div>
  );
});

export interface CallEventMessageProps {
  invite: MatrixEvent;
  summary: CallSummary | undefined;
  myUserId: string;
  /** Changes when the summary does. */
  signature: string;
}

export const CallEventMessage = memo(
  function CallEventMessage({ invite, summary, myUserId }: CallEventMessageProps) {
    const { t } = useTranslation();
    const view = getCallRowView(invite, summary, myUserId);
    const direction = view.missed ? PhoneMissed : view.direction === 'outgoing' ? PhoneOutgoing : PhoneIncoming;
    return (
      <div className="vy-call-row" data-testid="call-row">
        <span className={cx('vy-call-row__pill', view.missed && 'vy-call-row__pill--missed')}>
          <span className="vy-call-row__kind">
            <Icon icon={view.isVideo ? Video : Phone} size={16} />
          </span>
          <span className="vy-call-row__text">
            <span className="vy-call-row__title">{resolveText(view.title, t)}</span>
            <span className="vy-call-row__status">
              <Icon icon={direction} size={13} />
              {resolveText(view.status, t)}
            </span>
          </span>
          <time className="vy-call-row__time">{formatClockTime(view.timestamp)}</time>
        </span>
      </div>
    );
  },
  (a, b) => a.invite === b.invite && a.signature === b.signature && a.myUserId === b.myUserId,
);

export function DayDivider({ timestamp }: { timestamp: number }) {
  const { t } = useTranslation();
  return (
    <div className="vy-day-divider" role="separator">
      <span>{formatDayDivider(timestamp, t)}</span>
    </div>
  );
}
