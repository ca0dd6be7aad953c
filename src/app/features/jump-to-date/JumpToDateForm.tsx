// "Jump to Date": quick choices and a date field; the server names the first
// event at or after the chosen local midnight and the timeline jumps to it.
import { useState } from 'react';
import { X } from 'lucide-react';
import { Direction, type MatrixClient, type Room } from 'matrix-js-sdk';
import { LANGUAGE, useTranslation } from '../../shared/i18n';
import { Button, IconButton, Input, Notice } from '../../shared/ui';
import { dateInputValue, jumpOutcome, jumpTargetTimestamp, parseDateInput, type JumpChoice } from './rules';
import './JumpToDateForm.css';

export interface JumpToDateFormProps {
  client: MatrixClient;
  room: Room;
  onJump: (eventId: string) => void;
  onClose: () => void;
}

const QUICK: readonly { choice: JumpChoice; key: string }[] = [
  { choice: 'lastWeek', key: 'jump_to_date.last_week' },
  { choice: 'lastMonth', key: 'jump_to_date.last_month' },
  { choice: 'beginning', key: 'jump_to_date.beginning' },
];

export function JumpToDateForm({ client, room, onJump, onClose }: JumpToDateFormProps) {
  const { t } = useTranslation();
  const today = dateInputValue(new Date());
  const [date, setDate] = useState(today);
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const chosen = parseDateInput(date);

  const lookUp = async (ts: number) => {
    if (busy) return;
    setBusy(true);
    setMessage(null);
    let outcome;
    try {
      outcome = jumpOutcome(await client.timestampToEvent(room.roomId, ts, Direction.Forward));
    } catch (error) {
      console.warn('[JumpToDate] Lookup failed:', error);
      outcome = jumpOutcome(undefined, error);
    }
    setBusy(false);
    if (outcome.kind === 'jump') {
      onJump(outcome.eventId);
      onClose();
    } else {
      setMessage(t(outcome.kind === 'none' ? 'jump_to_date.none' : 'jump_to_date.failed'));
    }
  };

  return (
    <section className="vy-inline-card vy-jump-form" data-testid="jump-to-date-form" aria-label={t('jump_to_date.title')}>
      <div className="vy-inline-card__head">
        <h2 className="vy-jump-form__title">{t('jump_to_date.title')}</h2>
        <IconButton icon={X} size="sm" label={t('common.close')} onClick={onClose} />
      </div>
      <div className="vy-jump-form__body">
        <div className="vy-jump-form__label" id="vy-jump-quick">
          {t('jump_to_date.quick')}
        </div>
        <div className="vy-jump-form__quick" role="group" aria-labelledby="vy-jump-quick">
          {QUICK.map(({ choice, key }) => (
            <Button key={choice} variant="secondary" size="sm" disabled={busy} onClick={() => void lookUp(jumpTargetTimestamp(choice, new Date()))}>
              {t(key)}
            </Button>
          ))}
        </div>
        <form
          className="vy-jump-form__date"
          onSubmit={(e) => {
            e.preventDefault();
            if (chosen !== null) void lookUp(chosen);
          }}
        >
          <label className="vy-jump-form__label">
            {t('jump_to_date.pick')}
            <Input type="date" value={date} max={today} onChange={(e) => setDate(e.target.value)} disabled={busy} />
          </label>
          <Button type="submit" disabled={busy || chosen === null} loading={busy}>
            {t('jump_to_date.go')}
          </Button>
        </form>
        {chosen !== null && (
          <div className="vy-jump-form__written">
            {new Date(chosen).toLocaleDateString(LANGUAGE, { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric' })}
          </div>
        )}
        {message && <Notice tone="warning">{message}</Notice>}
      </div>
    </section>
  );
}
