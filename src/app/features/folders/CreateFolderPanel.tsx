import { useEffect, useState, type FormEvent } from 'react';
import { useTranslation } from '../../shared/i18n';
import { Button, Notice, TextField } from '../../shared/ui';
import { ColorPicker, IconPicker } from './FolderForm';
import { DEFAULT_FOLDER_COLOR } from './rules';
import { foldersStore, foldersSync, useFolders } from './store';

export interface CreateFolderPanelProps {
  parentId: string | null;
  onCreated?: (folderId: string) => void;
  onClose: () => void;
}

/** "Create Folder": name, optional icon and colour; limits are refused with their texts and the panel stays open. */
export function CreateFolderPanel({ parentId, onCreated, onClose }: CreateFolderPanelProps) {
  const { t } = useTranslation();
  const [name, setName] = useState('');
  const [icon, setIcon] = useState('');
  const [color, setColor] = useState(DEFAULT_FOLDER_COLOR);
  const error = useFolders((s) => s.error);
  const blocked = useFolders((s) => (s.newerVersion ? t('folders.newer_version') : s.isLoaded ? null : (s.loadError ?? t('folders.loading'))));

  // An error of an earlier attempt is not this panel's.
  useEffect(() => foldersStore.getState().setError(null), []);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (name.trim() === '' || blocked) return;
    const id = foldersStore.getState().createFolder(name.trim(), parentId, icon || undefined, color);
    if (!id) return;
    void foldersSync.forceSave();
    onCreated?.(id);
    onClose();
  };

  return (
    <form className="vy-folder-form" onSubmit={submit} noValidate>
      {blocked && <Notice tone="warning">{blocked}</Notice>}
      <TextField label={t('folders.name')} placeholder={t('folders.name_placeholder')} value={name} onChange={(e) => setName(e.target.value)} autoFocus maxLength={100} />
      <IconPicker value={icon} onChange={setIcon} />
      <ColorPicker value={color} onChange={setColor} />
      {error && (
        <p className="vy-folder-form__error" role="alert">
          {error}
        </p>
      )}
      <div className="vy-folder-form__actions">
        <Button variant="secondary" onClick={onClose}>
          {t('common.cancel')}
        </Button>
        <Button type="submit" disabled={name.trim() === '' || !!blocked}>
          {t('folders.create_button')}
        </Button>
      </div>
    </form>
  );
}
