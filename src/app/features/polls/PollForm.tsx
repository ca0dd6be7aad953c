// "Create Poll", the inline form above the composer: a question, two to ten
// options, whether results stay hidden until the poll ends.
import { useRef, useState } from 'react';
import { Plus, X } from 'lucide-react';
import type { MatrixClient, Room } from 'matrix-js-sdk';
import { EVENT_POLL_START } from '../../entities/message';
import { useTranslation } from '../../shared/i18n';
import { Button, Checkbox, IconButton, Input, Notice } from '../../shared/ui';
import { toFriendlyErrorMessage } from '../../system/observability';
import { MAX_POLL_OPTIONS, MIN_POLL_OPTIONS, buildPollStartContent, canCreatePoll, newPollOption, type PollOption } from './rules';
import './PollForm.css';

export interface PollFormProps {
  client: MatrixClient;
  room: Room;
  onClose: () => void;
}

const initialOptions = () => [newPollOption(), newPollOption()];

export function PollForm({ client, room, onClose }: PollFormProps) {
  const { t } = useTranslation();
  const [question, setQuestion] = useState('');
  const [options, setOptions] = useState<PollOption[]>(initialOptions);
  const [hideResults, setHideResults] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const optionsRef = useRef<HTMLOListElement>(null);

  const reset = () => {
    setQuestion('');
    setOptions(initialOptions());
    setHideResults(false);
    setError(null);
  };
  const cancel = () => {
    reset();
    onClose();
  };
  const setOption = (id: string, text: string) => setOptions((list) => list.map((o) => (o.id === id ? { ...o, text } : o)));
  const addOption = () => {
    setOptions((list) => (list.length < MAX_POLL_OPTIONS ? [...list, newPollOption()] : list));
    requestAnimationFrame(() => optionsRef.current?.querySelector<HTMLInputElement>('li:last-child input')?.focus());
  };

  const create = async () => {
    if (busy || !canCreatePoll(question, options)) return;
    setBusy(true);
    setError(null);
    try {
      await client.sendEvent(room.roomId, EVENT_POLL_START as never, buildPollStartContent(question, options, hideResults) as never);
      reset();
      onClose();
    } catch (err) {
      console.warn('[Polls] Failed to create poll:', err);
      setError(toFriendlyErrorMessage(err, t('poll.failed')));
    } finally {
      setBusy(false);
    }
  };

  return (
    <form
      className="vy-inline-card vy-poll-form"
      data-testid="poll-form"
      aria-label={t('poll.title')}
      onSubmit={(e) => {
        e.preventDefault();
        void create();
      }}
    >
      <div className="vy-inline-card__head">
        <h2 className="vy-poll-form__title">{t('poll.title')}</h2>
        <IconButton icon={X} size="sm" label={t('common.close')} onClick={cancel} />
      </div>
      <div className="vy-poll-form__body">
        <label className="vy-poll-form__label">
          {t('poll.question')}
          <Input value={question} onChange={(e) => setQuestion(e.target.value)} placeholder={t('poll.question_placeholder')} autoFocus />
        </label>
        <fieldset className="vy-poll-form__options">
          <legend className="vy-poll-form__label">{t('poll.options')}</legend>
          <ol ref={optionsRef}>
            {options.map((option, i) => (
              <li key={option.id}>
                <Input
                  value={option.text}
                  onChange={(e) => setOption(option.id, e.target.value)}
                  placeholder={t('poll.option_placeholder', { number: i + 1 })}
                  aria-label={t('poll.option_placeholder', { number: i + 1 })}
                />
                {options.length > MIN_POLL_OPTIONS && (
                  <IconButton icon={X} size="sm" label={t('poll.remove_option', { number: i + 1 })} onClick={() => setOptions((list) => list.filter((o) => o.id !== option.id))} />
                )}
              </li>
            ))}
          </ol>
          {options.length < MAX_POLL_OPTIONS && (
            <Button variant="ghost" size="sm" before={<Plus size={16} aria-hidden />} onClick={addOption}>
              {t('poll.add_option')}
            </Button>
          )}
        </fieldset>
        <Checkbox checked={hideResults} onChange={setHideResults} label={t('poll.hide_results')} />
        {error && <Notice tone="danger">{error}</Notice>}
        <div className="vy-poll-form__actions">
          <Button variant="secondary" onClick={cancel}>
            {t('common.cancel')}
          </Button>
          <Button type="submit" disabled={!canCreatePoll(question, options) || busy}>
            {busy ? t('poll.creating') : t('poll.create')}
          </Button>
        </div>
      </div>
    </form>
  );
}
