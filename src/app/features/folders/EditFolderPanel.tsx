import { useEffect, useRef, useState, type ChangeEvent, type FormEvent } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import { ImagePlus, X } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { Button, IconButton, Notice, TextField } from '../../shared/ui';
import { FolderAvatar } from './FolderAvatar';
import { ColorPicker, IconPicker } from './FolderForm';
import { checkFolderAvatarFile, editableFolderColor, folderEditChanges, type Folder } from './rules';
import { foldersStore, foldersSync, useFolders } from './store';

export type EditFolderMode = 'rename' | 'style' | 'both';

export interface EditFolderPanelProps {
  client: MatrixClient;
  folderId: string;
  mode: EditFolderMode;
  onClose: () => void;
}

/** "Edit Folder": the name, the picture, icon and colour, as the mode asks. */
export function EditFolderPanel({ client, folderId, mode, onClose }: EditFolderPanelProps) {
  const { t } = useTranslation();
  const folder = useFolders((s) => s.folders.find((f) => f.id === folderId));
  if (!folder) return <p className="vy-inline-panel__message">{t('folders.not_found')}</p>;
  return <EditFolderForm key={folder.id} client={client} folder={folder} mode={mode} onClose={onClose} />;
}

function EditFolderForm({ client, folder, mode, onClose }: { client: MatrixClient; folder: Folder; mode: EditFolderMode; onClose: () => void }) {
  const { t } = useTranslation();
  const [name, setName] = useState(folder.name);
  const [icon, setIcon] = useState(folder.icon ?? '');
  const [color, setColor] = useState(editableFolderColor(folder.color));
  const [avatarUrl, setAvatarUrl] = useState(folder.avatarUrl ?? '');
  const [preview, setPreview] = useState<string | null>(null);
  const [uploading, setUploading] = useState(false);
  const [fileError, setFileError] = useState<string | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const error = useFolders((s) => s.error);
  const blocked = useFolders((s) => (s.newerVersion ? t('folders.newer_version') : null));
  const showName = mode !== 'style';
  const showStyle = mode !== 'rename';

  useEffect(() => foldersStore.getState().setError(null), []);
  useEffect(() => () => void (preview && URL.revokeObjectURL(preview)), [preview]);

  const pick = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = '';
    if (!file) return;
    const problem = checkFolderAvatarFile(file);
    if (problem) {
      setFileError(t(problem === 'not_image' ? 'folders.not_image' : 'folders.too_large'));
      return;
    }
    setFileError(null);
    setPreview(URL.createObjectURL(file));
    setUploading(true);
    try {
      const { content_uri: uri } = await client.uploadContent(file, { type: file.type, name: file.name });
      setAvatarUrl(uri);
      setIcon('');
    } catch (failure) {
      console.warn('[Folders] Failed to upload folder picture:', failure);
      setFileError(t('folders.upload_failed'));
      setPreview(null);
    } finally {
      setUploading(false);
    }
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (uploading || (showName && name.trim() === '')) return;
    const edit = folderEditChanges(folder, { name, icon, color, avatarUrl }, mode);
    if (Object.keys(edit).length > 0 && !foldersStore.getState().updateFolder(folder.id, edit)) return;
    void foldersSync.forceSave();
    onClose();
  };

  const hasAvatar = avatarUrl !== '' || preview !== null;
  return (
    <form className="vy-folder-form" onSubmit={submit} noValidate>
      {blocked && <Notice tone="warning">{blocked}</Notice>}
      {showName && <TextField label={t('folders.name')} placeholder={t('folders.name_placeholder')} value={name} onChange={(e) => setName(e.target.value)} autoFocus maxLength={100} />}
      {showStyle && (
        <>
          <div className="vy-folder-form__avatar">
            {preview ? (
              <img src={preview} alt="" width={64} height={64} className="vy-folder-avatar vy-folder-avatar--image" />
            ) : (
              <FolderAvatar client={client} folder={{ icon, color, avatarUrl: avatarUrl || undefined }} size={64} />
            )}
            <div className="vy-folder-form__avatar-actions">
              <Button variant="secondary" size="sm" before={<ImagePlus size={16} />} disabled={uploading} onClick={() => fileInput.current?.click()}>
                {uploading ? t('folders.uploading') : t('folders.upload_photo')}
              </Button>
              {hasAvatar && !uploading && (
                <IconButton
                  icon={X}
                  size="sm"
                  label={t('folders.remove_photo')}
                  onClick={() => {
                    setAvatarUrl('');
                    setPreview(null);
                  }}
                />
              )}
            </div>
            <input ref={fileInput} type="file" accept="image/*" hidden onChange={(e) => void pick(e)} aria-label={t('folders.upload_photo')} />
          </div>
          {fileError && (
            <p className="vy-folder-form__error" role="alert">
              {fileError}
            </p>
          )}
          <IconPicker value={icon} onChange={setIcon} disabled={hasAvatar} note={hasAvatar ? t('folders.disabled_with_avatar') : undefined} />
          <ColorPicker value={color} onChange={setColor} />
        </>
      )}
      {error && (
        <p className="vy-folder-form__error" role="alert">
          {error}
        </p>
      )}
      <div className="vy-folder-form__actions">
        <Button variant="secondary" onClick={onClose}>
          {t('common.cancel')}
        </Button>
        <Button type="submit" disabled={uploading || (showName && name.trim() === '') || !!blocked}>
          {t('folders.save')}
        </Button>
      </div>
    </form>
  );
}
