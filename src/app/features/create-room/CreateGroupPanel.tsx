import { useState, type FormEvent } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import { Globe, Lock } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { Button, Icon, Text, TextField } from '../../shared/ui';
import { groupCreationRequest, type GroupKind } from './rules';
import './CreateGroupPanel.css';

export interface CreateGroupPanelProps {
  client: MatrixClient;
  kind: GroupKind;
  /** Receives the new room (the screen switches to the groups and opens it). */
  onCreated?: (roomId: string) => void;
  onClose: () => void;
}

/** "New Group" and "New Public Group": a name and an optional description. */
export function CreateGroupPanel({ client, kind, onCreated, onClose }: CreateGroupPanelProps) {
  const { t } = useTranslation();
  const [name, setName] = useState('');
  const [description, setDescription] = useState('');
  const [busy, setBusy] = useState(false);
  const [failed, setFailed] = useState(false);
  const isPublic = kind === 'public';

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy || name.trim() === '') return;
    setBusy(true);
    setFailed(false);
    try {
      const { room_id: roomId } = await client.createRoom(groupCreationRequest(kind, name, description));
      onCreated?.(roomId);
      onClose();
    } catch (error) {
      console.warn('[CreateRoom] Failed to create room:', error);
      setFailed(true);
      setBusy(false);
    }
  };

  return (
    <form className="vy-create-group" onSubmit={(e) => void submit(e)} noValidate>
      <div className="vy-create-group__intro">
        <span className="vy-create-group__icon">
          <Icon icon={isPublic ? Globe : Lock} size={22} />
        </span>
        <Text tone="muted" size="sm">
          {isPublic ? t('create_room.public_hint') : t('create_room.group_hint')}
        </Text>
      </div>
      <TextField
        label={isPublic ? t('create_room.public_name') : t('create_room.group_name')}
        placeholder={isPublic ? t('create_room.public_name_placeholder') : t('create_room.group_name_placeholder')}
        value={name}
        onChange={(e) => setName(e.target.value)}
        autoFocus
        maxLength={255}
        disabled={busy}
      />
      <div className="vy-field">
        <label htmlFor="vy-create-group-description" className="vy-field__label">
          {t('create_room.description')} ({t('create_room.optional')})
        </label>
        <textarea
          id="vy-create-group-description"
          className="vy-create-group__textarea"
          rows={3}
          placeholder={t('create_room.description_placeholder')}
          value={description}
          onChange={(e) => setDescription(e.target.value)}
          disabled={busy}
        />
      </div>
      {failed && (
        <p className="vy-create-group__error" role="alert">
          {t('create_room.failed')}
        </p>
      )}
      <div className="vy-create-group__actions">
        <Button variant="secondary" onClick={onClose} disabled={busy}>
          {t('common.cancel')}
        </Button>
        <Button type="submit" disabled={busy || name.trim() === ''}>
          {busy ? t('create_room.creating') : t('create_room.create')}
        </Button>
      </div>
    </form>
  );
}
