import { useState, type FormEvent } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import { AtSign } from 'lucide-react';
import { HOMESERVER_SERVER_NAME } from '../../shared/config/endpoints';
import { useTranslation } from '../../shared/i18n';
import { Button, Icon, Text, TextField } from '../../shared/ui';
import { serverOfUserId } from '../../shared/utils/userId';
import { startDM } from '../../system/matrix';
import { normalizeDMTarget, serverDisplayName } from './rules';
import './NewMessagePanel.css';

export interface NewMessagePanelProps {
  client: MatrixClient;
  /** Receives the opened or created room (the screen selects it). */
  onCreated?: (roomId: string) => void;
  /** Closes the panel. */
  onClose: () => void;
}

/** "New Message": opens the direct chat with a user, creating an encrypted one when there is none. */
export function NewMessagePanel({ client, onCreated, onClose }: NewMessagePanelProps) {
  const { t } = useTranslation();
  const [input, setInput] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const ownServer = serverOfUserId(client.getUserId());
  const hint = ownServer
    ? t('create_room.dm_hint_server', { server: serverDisplayName(ownServer, HOMESERVER_SERVER_NAME) })
    : t('create_room.dm_hint');

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy || input.trim() === '') return;
    const target = normalizeDMTarget(input, ownServer);
    if (!target) {
      setError(t('create_room.invalid_user_id'));
      return;
    }
    setBusy(true);
    setError(null);
    try {
      const { roomId } = await startDM(client, target);
      onCreated?.(roomId);
      onClose();
    } catch (failure) {
      const message = failure instanceof Error && failure.message ? failure.message : t('create_room.unknown_error');
      setError(`${t('create_room.dm_failed')}: ${message}`);
      setBusy(false);
    }
  };

  return (
    <form className="vy-new-message" onSubmit={(e) => void submit(e)} noValidate>
      <div className="vy-new-message__intro">
        <span className="vy-new-message__icon">
          <Icon icon={AtSign} size={22} />
        </span>
        <Text tone="muted" size="sm">
          {hint}
        </Text>
      </div>
      <TextField
        label={t('create_room.user_id')}
        placeholder={t('create_room.user_id_placeholder')}
        value={input}
        onChange={(e) => {
          setInput(e.target.value);
          setError(null);
        }}
        hint={t('create_room.dm_existing_note')}
        error={error ?? undefined}
        autoFocus
        autoComplete="off"
        spellCheck={false}
        disabled={busy}
      />
      <div className="vy-new-message__actions">
        <Button variant="secondary" onClick={onClose} disabled={busy}>
          {t('common.cancel')}
        </Button>
        <Button type="submit" disabled={busy || input.trim() === ''}>
          {busy ? t('create_room.creating') : t('create_room.start_chat')}
        </Button>
      </div>
    </form>
  );
}
