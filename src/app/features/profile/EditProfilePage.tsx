import { useEffect, useRef, useState } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import { Camera } from 'lucide-react';
import { avatarUrlFromMxc, useOwnProfile } from '../../entities/room';
import { useTranslation } from '../../shared/i18n';
import { Avatar, Button, Icon, Spinner, TextField } from '../../shared/ui';
import { useAuthenticatedMedia } from '../../system/matrix';
import { toFriendlyErrorMessage } from '../../system/observability';
import { createLogger } from '../../system/observability/logger';
import { avatarFileProblem, canSaveDisplayName } from './rules';
import './profile.css';

const log = createLogger('Profile');
const avatarLog = createLogger('Avatar');

/** The "Edit Profile" page: avatar, display name and the read-only user id. */
export function EditProfilePage({ client }: { client: MatrixClient }) {
  const { t } = useTranslation();
  const profile = useOwnProfile(client);
  const [current, setCurrent] = useState(profile.displayName ?? '');
  const [draft, setDraft] = useState(profile.displayName ?? '');
  const [saving, setSaving] = useState(false);
  const [nameError, setNameError] = useState<string | null>(null);
  const [avatarMxc, setAvatarMxc] = useState(profile.avatarMxc);
  const [uploading, setUploading] = useState(false);
  const [avatarError, setAvatarError] = useState<string | null>(null);
  const edited = useRef(false);
  const fileInput = useRef<HTMLInputElement>(null);

  // The profile arrives (or changes elsewhere): follow it, keeping what the user is typing.
  useEffect(() => {
    const name = profile.displayName ?? '';
    setCurrent(name);
    if (!edited.current) setDraft(name);
  }, [profile.displayName]);
  useEffect(() => setAvatarMxc(profile.avatarMxc), [profile.avatarMxc]);

  const avatarUrl = useAuthenticatedMedia(client, avatarUrlFromMxc(client, avatarMxc, 96));
  const shownName = current || profile.userId;

  const pickAvatar = async (file: File | undefined) => {
    if (!file) return;
    setAvatarError(null);
    const problem = avatarFileProblem(file);
    if (problem) {
      avatarLog.warn(problem === 'too-large' ? 'Avatar file is larger than 5 MiB; not uploaded' : 'Avatar file is not an image; not uploaded');
      setAvatarError(problem === 'too-large' ? t('profile.avatar_too_large') : t('profile.avatar_not_image'));
      return;
    }
    setUploading(true);
    try {
      const { content_uri: uri } = await client.uploadContent(file, { type: file.type, name: file.name });
      await client.setAvatarUrl(uri);
      setAvatarMxc(uri);
    } catch (error) {
      avatarLog.warn('Failed to upload avatar:', error);
      setAvatarError(toFriendlyErrorMessage(error, t('profile.avatar_failed')));
    } finally {
      setUploading(false);
    }
  };

  const save = async () => {
    if (!canSaveDisplayName(current, draft, saving)) return;
    setSaving(true);
    setNameError(null);
    try {
      await client.setDisplayName(draft);
      setCurrent(draft);
      edited.current = false;
    } catch (error) {
      log.warn('Failed to update display name:', error);
      setNameError(toFriendlyErrorMessage(error, t('profile.save_failed')));
    } finally {
      setSaving(false);
    }
  };

  return (
    <form
      className="vy-edit-profile"
      onSubmit={(event) => {
        event.preventDefault();
        void save();
      }}
    >
      <div className="vy-edit-profile__avatar">
        <Avatar name={shownName} src={avatarUrl} size={96} decorative />
        <button
          type="button"
          className="vy-edit-profile__camera"
          aria-label={t('profile.change_avatar')}
          title={t('profile.change_avatar')}
          disabled={uploading}
          aria-busy={uploading || undefined}
          onClick={() => fileInput.current?.click()}
        >
          {uploading ? <Spinner size="sm" /> : <Icon icon={Camera} size={18} />}
        </button>
        <input
          ref={fileInput}
          type="file"
          accept="image/*"
          hidden
          data-testid="avatar-file"
          onChange={(event) => {
            const file = event.target.files?.[0];
            event.target.value = '';
            void pickAvatar(file);
          }}
        />
      </div>
      {avatarError && (
        <p className="vy-edit-profile__error" role="alert">
          {avatarError}
        </p>
      )}
      <TextField
        label={t('profile.display_name')}
        placeholder={t('profile.your_name')}
        value={draft}
        maxLength={256}
        error={nameError ?? undefined}
        onChange={(event) => {
          edited.current = true;
          setDraft(event.target.value);
        }}
      />
      <TextField label={t('profile.user_id')} value={profile.userId} readOnly />
      <Button type="submit" loading={saving} disabled={!canSaveDisplayName(current, draft, saving)}>
        {saving ? t('profile.saving') : t('profile.save')}
      </Button>
    </form>
  );
}
