import { useEffect, useId, useRef, useState, type ReactNode } from 'react';
import { EventType, KnownMembership, RoomStateEvent, type MatrixClient, type Room, type RoomMember } from 'matrix-js-sdk';
import { Check, Copy, Lock, LockOpen, Pencil, UserPlus } from 'lucide-react';
import { avatarUrlFromMxc, directChatPartner, useRoomSignal } from '../../entities/room';
import { useTranslation } from '../../shared/i18n';
import { Avatar, Button, Dialog, Icon, IconButton, Spinner, Switch, cx } from '../../shared/ui';
import { getLocalpart, looksLikeUserId } from '../../shared/utils/userId';
import { isEffectiveDMRoom, useAuthenticatedMedia } from '../../system/matrix';
import { toFriendlyErrorMessage } from '../../system/observability/friendlyError';
import { navigationStore } from '../../system/state/navigation';
import { maySendStateEvent, memberLevel, roleForLevel, roomPowerFacts, withPowerLevel } from './powerLevels';
import {
  HISTORY_VISIBILITIES,
  JOIN_RULES,
  LEVEL_CHOICES,
  MEMBERS_SHOWN,
  PERMISSION_ROWS,
  directoryFailureKind,
  encryptionState,
  historyVisibilityOf,
  joinRuleOf,
  profileSaveSteps,
} from './rules';
import './RoomSettings.css';

const STATE_EVENTS = [RoomStateEvent.Events, RoomStateEvent.Members] as const;
export const COPIED_TICK_MS = 2000;

type Tab = 'general' | 'members' | 'permissions';

/** A request started by a control: whether it runs, and its failure shown beside it. */
function useControlAction() {
  const { t } = useTranslation();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const run = async (work: () => Promise<unknown>, log: string) => {
    if (busy) return false;
    setBusy(true);
    setError(null);
    try {
      await work();
      return true;
    } catch (failure) {
      console.warn(log, failure);
      setError(toFriendlyErrorMessage(failure, t('room_settings.change_failed')));
      return false;
    } finally {
      setBusy(false);
    }
  };
  return { busy, error, run, setError };
}

function ControlError({ error }: { error: string | null }) {
  if (!error) return null;
  return (
    <p className="vy-room-settings__error" role="alert">
      {error}
    </p>
  );
}

/** A value copied to the clipboard on click, with a tick for two seconds. */
export function CopyValue({ value, label }: { value: string; label: string }) {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_TICK_MS);
    return () => clearTimeout(timer);
  }, [copied]);
  return (
    <button
      type="button"
      className="vy-copy-value"
      aria-label={`${label}: ${value}`}
      onClick={() => {
        navigator.clipboard?.writeText(value).then(
          () => setCopied(true),
          (error: unknown) => console.warn('[RoomSettings] Copy failed:', error),
        );
      }}
    >
      <span className="vy-copy-value__text">{value}</span>
      <Icon icon={copied ? Check : Copy} size={14} />
    </button>
  );
}

function memberName(member: RoomMember): string {
  const name = member.name || member.userId;
  return looksLikeUserId(name) ? getLocalpart(name) : name;
}

function SettingRow({ title, description, children }: { title: string; description?: ReactNode; children: ReactNode }) {
  const id = useId();
  return (
    <div className="vy-setting-row" role="group" aria-labelledby={id}>
      <div className="vy-setting-row__text">
        <span id={id} className="vy-setting-row__title">
          {title}
        </span>
        {description && <span className="vy-setting-row__description">{description}</span>}
      </div>
      <div className="vy-setting-row__control">{children}</div>
    </div>
  );
}

function ProfileSection({ client, room, isDirect }: { client: MatrixClient; room: Room; isDirect: boolean }) {
  const { t } = useTranslation();
  const userId = client.getSafeUserId();
  const facts = roomPowerFacts(room);
  const may = {
    avatar: maySendStateEvent(facts.levels, facts.creators, userId, EventType.RoomAvatar),
    name: maySendStateEvent(facts.levels, facts.creators, userId, EventType.RoomName),
    topic: maySendStateEvent(facts.levels, facts.creators, userId, EventType.RoomTopic),
  };
  const partner = isDirect ? directChatPartner(room) : undefined;
  const currentName = (room.currentState.getStateEvents(EventType.RoomName, '')?.getContent().name as string | undefined) ?? '';
  const currentTopic = (room.currentState.getStateEvents(EventType.RoomTopic, '')?.getContent().topic as string | undefined) ?? '';
  const currentAvatar = room.getMxcAvatarUrl() ?? '';
  const shownName = isDirect ? (partner ? memberName(partner) : room.name) : room.name || t('chats.unnamed');
  const avatarMxc = isDirect ? partner?.getMxcAvatarUrl() : currentAvatar;
  const src = useAuthenticatedMedia(client, avatarUrlFromMxc(client, avatarMxc, 80));

  const [editing, setEditing] = useState(false);
  const [name, setName] = useState(currentName);
  const [topic, setTopic] = useState(currentTopic);
  const [avatarUrl, setAvatarUrl] = useState(currentAvatar);
  const [file, setFile] = useState<File | null>(null);
  const [preview, setPreview] = useState<string | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const save = useControlAction();
  const editSrc = useAuthenticatedMedia(client, avatarUrlFromMxc(client, avatarUrl || undefined, 80));
  useEffect(() => () => void (preview && URL.revokeObjectURL(preview)), [preview]);

  const startEditing = () => {
    setName(currentName);
    setTopic(currentTopic);
    setAvatarUrl(currentAvatar);
    setFile(null);
    setPreview(null);
    save.setError(null);
    setEditing(true);
  };

  const submit = async () => {
    const ok = await save.run(async () => {
      let finalAvatar = avatarUrl;
      if (file) finalAvatar = (await client.uploadContent(file, { type: file.type, name: file.name })).content_uri;
      const steps = profileSaveSteps({ name: currentName, topic: currentTopic, avatarUrl: currentAvatar }, { name: name.trim(), topic: topic.trim(), avatarUrl: finalAvatar }, may);
      for (const step of steps) await client.sendStateEvent(room.roomId, step.type as never, step.content as never, '');
    }, '[RoomSettings] Failed to save the profile:');
    if (ok) setEditing(false);
  };

  const count = room.getJoinedMemberCount();
  if (!editing) {
    return (
      <section className="vy-room-profile">
        <Avatar name={shownName} src={src} size={80} decorative />
        <div className="vy-room-profile__text">
          <h3 className="vy-room-profile__name">{shownName}</h3>
          {currentTopic && <p className="vy-room-profile__topic">{currentTopic}</p>}
          <span className="vy-room-profile__count">{t('room_settings.members_count', { count })}</span>
        </div>
        {(may.avatar || may.name || may.topic) && <IconButton icon={Pencil} label={t('room_settings.edit_profile')} onClick={startEditing} />}
      </section>
    );
  }
  return (
    <form
      className="vy-room-profile vy-room-profile--editing"
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      <div className="vy-room-profile__avatar-edit">
        <Avatar name={name || shownName} src={preview ?? (avatarUrl ? editSrc : undefined)} size={80} decorative />
        {may.avatar && (
          <div className="vy-room-profile__avatar-actions">
            <Button size="sm" variant="secondary" onClick={() => fileInput.current?.click()} disabled={save.busy}>
              {t('room_settings.upload')}
            </Button>
            {(avatarUrl || preview) && (
              <Button
                size="sm"
                variant="ghost"
                onClick={() => {
                  setAvatarUrl('');
                  setFile(null);
                  setPreview(null);
                }}
                disabled={save.busy}
              >
                {t('room_settings.remove')}
              </Button>
            )}
            <input
              ref={fileInput}
              type="file"
              accept="image/*"
              hidden
              aria-label={t('room_settings.upload')}
              onChange={(event) => {
                const picked = event.target.files?.[0];
                event.target.value = '';
                if (!picked || !picked.type.startsWith('image/')) return;
                setFile(picked);
                setPreview(URL.createObjectURL(picked));
              }}
            />
          </div>
        )}
      </div>
      <label className="vy-field">
        <span className="vy-field__label">{t('room_settings.name')}</span>
        <input className="vy-room-settings__input" value={name} onChange={(e) => setName(e.target.value)} disabled={!may.name || save.busy} maxLength={255} />
      </label>
      <label className="vy-field">
        <span className="vy-field__label">{t('room_settings.description')}</span>
        <textarea className="vy-room-settings__input" rows={3} value={topic} onChange={(e) => setTopic(e.target.value)} disabled={!may.topic || save.busy} />
      </label>
      <ControlError error={save.error} />
      <div className="vy-room-profile__actions">
        <Button variant="secondary" onClick={() => setEditing(false)} disabled={save.busy}>
          {t('common.cancel')}
        </Button>
        <Button type="submit" loading={save.busy}>
          {t('room_settings.save')}
        </Button>
      </div>
    </form>
  );
}

function StateSelect({
  client,
  room,
  type,
  field,
  value,
  options,
  label,
  allowed,
}: {
  client: MatrixClient;
  room: Room;
  type: string;
  field: string;
  value: string;
  options: readonly { value: string; label: string }[];
  label: string;
  allowed: boolean;
}) {
  const action = useControlAction();
  const known = options.some((o) => o.value === value);
  return (
    <>
      <span className="vy-room-settings__select-wrap">
        <select
          className="vy-room-settings__select"
          aria-label={label}
          value={known ? value : ''}
          disabled={!allowed || action.busy}
          onChange={(event) =>
            void action.run(() => client.sendStateEvent(room.roomId, type as never, { [field]: event.target.value } as never, ''), `[RoomSettings] Failed to change ${type}:`)
          }
        >
          {!known && <option value="">{value}</option>}
          {options.map((o) => (
            <option key={o.value} value={o.value}>
              {o.label}
            </option>
          ))}
        </select>
        {action.busy && <Spinner size="sm" />}
      </span>
      <ControlError error={action.error} />
    </>
  );
}

function EncryptionRow({ client, room, allowed, joinRule }: { client: MatrixClient; room: Room; allowed: boolean; joinRule: string }) {
  const { t } = useTranslation();
  const [confirming, setConfirming] = useState(false);
  const action = useControlAction();
  const encrypted = !!room.currentState.getStateEvents(EventType.RoomEncryption, '');
  const state = encryptionState(encrypted, joinRule);
  const description = state === 'enabled' ? t('room_settings.encrypted') : state === 'unavailable_public' ? t('room_settings.encryption_public') : t('room_settings.not_encrypted');
  return (
    <SettingRow title={t('room_settings.encryption')} description={description}>
      {state === 'enabled' && (
        <span className="vy-room-settings__state">
          <Icon icon={Lock} size={14} /> {t('room_settings.enabled')}
        </span>
      )}
      {state === 'unavailable_public' && (
        <span className="vy-room-settings__state">
          <Icon icon={LockOpen} size={14} /> {t('room_settings.disabled')}
        </span>
      )}
      {state === 'off' && (
        <Button size="sm" onClick={() => setConfirming(true)} disabled={!allowed || action.busy} loading={action.busy}>
          {t('room_settings.enable')}
        </Button>
      )}
      <ControlError error={action.error} />
      <Dialog
        open={confirming}
        onClose={() => setConfirming(false)}
        role="alertdialog"
        title={t('room_settings.enable_encryption_title')}
        description={t('room_settings.enable_encryption_message')}
        actions={
          <>
            <Button variant="secondary" onClick={() => setConfirming(false)}>
              {t('common.cancel')}
            </Button>
            <Button
              onClick={() => {
                setConfirming(false);
                void action.run(
                  () => client.sendStateEvent(room.roomId, EventType.RoomEncryption, { algorithm: 'm.megolm.v1.aes-sha2' } as never, ''),
                  '[RoomSettings] Failed to enable encryption:',
                );
              }}
            >
              {t('room_settings.enable')}
            </Button>
          </>
        }
      />
    </SettingRow>
  );
}

function DirectoryRow({ client, room, joinRule }: { client: MatrixClient; room: Room; joinRule: string }) {
  const { t } = useTranslation();
  const [published, setPublished] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const inviteOnly = joinRule === 'invite';

  useEffect(() => {
    let live = true;
    client.getRoomDirectoryVisibility(room.roomId).then(
      (answer) => live && setPublished(answer?.visibility === 'public'),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [client, room.roomId]);

  const change = async (on: boolean) => {
    setBusy(true);
    setError(null);
    try {
      await client.setRoomDirectoryVisibility(room.roomId, (on ? 'public' : 'private') as never);
      setPublished(on);
    } catch (failure) {
      console.error('Error while setting room directory visibility:', failure);
      setError(directoryFailureKind(failure) === 'no_permission' ? t('room_settings.directory_no_permission') : t('room_settings.directory_failed'));
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="vy-room-settings__directory">
      {busy ? (
        <div className="vy-setting-row">
          <span className="vy-setting-row__title">{t('room_settings.publish')}</span>
          <Spinner size="sm" />
        </div>
      ) : (
        <Switch
          checked={published}
          onChange={(on) => void change(on)}
          disabled={inviteOnly}
          label={t('room_settings.publish')}
          description={inviteOnly ? t('room_settings.invite_only_directory') : t('room_settings.publish_hint')}
        />
      )}
      <ControlError error={error} />
    </div>
  );
}

function GeneralTab({ client, room, isDirect }: { client: MatrixClient; room: Room; isDirect: boolean }) {
  const { t } = useTranslation();
  const userId = client.getSafeUserId();
  const facts = roomPowerFacts(room);
  const may = (type: string) => maySendStateEvent(facts.levels, facts.creators, userId, type);
  const joinRule = joinRuleOf(room.currentState.getStateEvents(EventType.RoomJoinRules, '')?.getContent());
  const history = historyVisibilityOf(room.currentState.getStateEvents(EventType.RoomHistoryVisibility, '')?.getContent());
  return (
    <div className="vy-room-settings__tab">
      <ProfileSection client={client} room={room} isDirect={isDirect} />
      <section className="vy-room-settings__group" aria-labelledby="vy-room-settings-settings">
        <h3 id="vy-room-settings-settings" className="vy-room-settings__group-title">
          {t('room_settings.settings')}
        </h3>
        <SettingRow title={isDirect ? t('room_settings.chat_access') : t('room_settings.group_access')} description={t('room_settings.who_can_join')}>
          <StateSelect
            client={client}
            room={room}
            type={EventType.RoomJoinRules}
            field="join_rule"
            value={joinRule}
            label={isDirect ? t('room_settings.chat_access') : t('room_settings.group_access')}
            allowed={may(EventType.RoomJoinRules)}
            options={JOIN_RULES.map((rule) => ({ value: rule, label: t(`room_settings.join_${rule}`) }))}
          />
        </SettingRow>
        <SettingRow title={t('room_settings.history')} description={t('room_settings.history_hint')}>
          <StateSelect
            client={client}
            room={room}
            type={EventType.RoomHistoryVisibility}
            field="history_visibility"
            value={history}
            label={t('room_settings.history')}
            allowed={may(EventType.RoomHistoryVisibility)}
            options={HISTORY_VISIBILITIES.map((v) => ({ value: v, label: t(`room_settings.history_${v}`) }))}
          />
        </SettingRow>
        <EncryptionRow client={client} room={room} allowed={may(EventType.RoomEncryption)} joinRule={joinRule} />
      </section>
      {!isDirect && (
        <section className="vy-room-settings__group" aria-labelledby="vy-room-settings-visibility">
          <h3 id="vy-room-settings-visibility" className="vy-room-settings__group-title">
            {t('room_settings.visibility')}
          </h3>
          <DirectoryRow client={client} room={room} joinRule={joinRule} />
        </section>
      )}
      <section className="vy-room-settings__group">
        <SettingRow title={isDirect ? t('room_settings.chat_id') : t('room_settings.group_id')}>
          <CopyValue value={room.roomId} label={isDirect ? t('room_settings.chat_id') : t('room_settings.group_id')} />
        </SettingRow>
      </section>
    </div>
  );
}

function MembersTab({ client, room }: { client: MatrixClient; room: Room }) {
  const { t } = useTranslation();
  const [showAll, setShowAll] = useState(false);
  const facts = roomPowerFacts(room);
  const members = room.getMembers().filter((m) => m.membership === KnownMembership.Join || m.membership === KnownMembership.Invite);
  const ordered = [...members.filter((m) => m.membership === KnownMembership.Join), ...members.filter((m) => m.membership === KnownMembership.Invite)];
  const shown = showAll ? ordered : ordered.slice(0, MEMBERS_SHOWN);
  return (
    <div className="vy-room-settings__tab">
      <div className="vy-room-settings__members-head">
        <h3 className="vy-room-settings__group-title">
          {t('room_settings.members')} ({ordered.length})
        </h3>
        <Button size="sm" variant="secondary" before={<Icon icon={UserPlus} size={16} />} onClick={() => navigationStore.getState().pushPanel('invite-user', { roomId: room.roomId })}>
          {t('room_settings.invite_button')}
        </Button>
      </div>
      <ul className="vy-member-list">
        {shown.map((member) => (
          <MemberRow key={member.userId} client={client} member={member} level={memberLevel(facts, member.userId)} />
        ))}
      </ul>
      {!showAll && ordered.length > MEMBERS_SHOWN && (
        <Button variant="ghost" size="sm" onClick={() => setShowAll(true)}>
          {t('room_settings.show_all_members', { count: ordered.length })}
        </Button>
      )}
    </div>
  );
}

function MemberRow({ client, member, level }: { client: MatrixClient; member: RoomMember; level: number }) {
  const { t } = useTranslation();
  const src = useAuthenticatedMedia(client, avatarUrlFromMxc(client, member.getMxcAvatarUrl(), 40));
  const role = roleForLevel(level);
  const name = member.name || member.userId;
  return (
    <li className="vy-member-row">
      <Avatar name={name} src={src} size={40} decorative />
      <span className="vy-member-row__text">
        <span className="vy-member-row__name">{name}</span>
        <CopyValue value={member.userId} label={t('room_settings.copy_user_id')} />
      </span>
      {member.membership === KnownMembership.Invite ? (
        <span className="vy-member-badge">{t('room_settings.invited')}</span>
      ) : (
        role !== 'member' && <span className={cx('vy-member-badge', `vy-member-badge--${role}`)}>{t(`room_settings.role_${role}`)}</span>
      )}
    </li>
  );
}

function PermissionsTab({ client, room }: { client: MatrixClient; room: Room }) {
  const { t } = useTranslation();
  const facts = roomPowerFacts(room);
  const allowed = maySendStateEvent(facts.levels, facts.creators, client.getSafeUserId(), EventType.RoomPowerLevels);
  return (
    <div className="vy-room-settings__tab">
      <section className="vy-room-settings__group" aria-labelledby="vy-room-settings-permissions">
        <h3 id="vy-room-settings-permissions" className="vy-room-settings__group-title">
          {t('room_settings.permissions')}
        </h3>
        {PERMISSION_ROWS.map((row) => (
          <PermissionRow key={row.key} client={client} room={room} row={row} content={facts.content} allowed={allowed} />
        ))}
      </section>
    </div>
  );
}

function PermissionRow({
  client,
  room,
  row,
  content,
  allowed,
}: {
  client: MatrixClient;
  room: Room;
  row: (typeof PERMISSION_ROWS)[number];
  content: Record<string, unknown> | null;
  allowed: boolean;
}) {
  const { t } = useTranslation();
  const action = useControlAction();
  const raw = content?.[row.key];
  const value = typeof raw === 'number' ? raw : raw === undefined ? row.absent : Number.NaN;
  const known = (LEVEL_CHOICES as readonly number[]).includes(value);
  return (
    <SettingRow title={t(row.label)} description={t(row.hint)}>
      <span className="vy-room-settings__select-wrap">
        <select
          className="vy-room-settings__select"
          aria-label={t(row.label)}
          value={known ? String(value) : ''}
          disabled={!allowed || action.busy}
          onChange={(event) => {
            const level = Number(event.target.value);
            void action.run(
              () => client.sendStateEvent(room.roomId, EventType.RoomPowerLevels, withPowerLevel(content, row.key, level) as never, ''),
              '[RoomSettings] Failed to change power levels:',
            );
          }}
        >
          {!known && <option value="" />}
          {LEVEL_CHOICES.map((level) => (
            <option key={level} value={String(level)}>
              {t(`room_settings.level_${level}`)}
            </option>
          ))}
        </select>
        {action.busy && <Spinner size="sm" />}
      </span>
      <ControlError error={action.error} />
    </SettingRow>
  );
}

export interface RoomSettingsPanelProps {
  client: MatrixClient;
  room: Room;
}

/** "Chat Settings" / "Group Settings": profile, access, history, encryption, directory, members and permissions. */
export function RoomSettingsPanel({ client, room }: RoomSettingsPanelProps) {
  const { t } = useTranslation();
  useRoomSignal(room, STATE_EVENTS);
  const [tab, setTab] = useState<Tab>('general');
  const isDirect = isEffectiveDMRoom(room);
  const tabs: { id: Tab; label: string }[] = [
    { id: 'general', label: t('room_settings.tab_general') },
    { id: 'members', label: t('room_settings.tab_members') },
    { id: 'permissions', label: t('room_settings.tab_permissions') },
  ];
  const baseId = useId();
  return (
    <div className="vy-room-settings" data-testid="room-settings">
      <div role="tablist" className="vy-tabs" aria-label={t('room_settings.tabs')}>
        {tabs.map((item) => (
          <button
            key={item.id}
            type="button"
            role="tab"
            id={`${baseId}-${item.id}`}
            aria-selected={tab === item.id}
            aria-controls={`${baseId}-${item.id}-panel`}
            tabIndex={tab === item.id ? 0 : -1}
            className={cx('vy-tabs__tab', tab === item.id && 'vy-tabs__tab--selected')}
            onClick={() => setTab(item.id)}
            onKeyDown={(event) => {
              if (event.key !== 'ArrowRight' && event.key !== 'ArrowLeft') return;
              const at = tabs.findIndex((x) => x.id === tab);
              const next = tabs[(at + (event.key === 'ArrowRight' ? 1 : tabs.length - 1)) % tabs.length];
              setTab(next.id);
              document.getElementById(`${baseId}-${next.id}`)?.focus();
            }}
          >
            {item.label}
          </button>
        ))}
      </div>
      <div role="tabpanel" id={`${baseId}-${tab}-panel`} aria-labelledby={`${baseId}-${tab}`}>
        {tab === 'general' && <GeneralTab client={client} room={room} isDirect={isDirect} />}
        {tab === 'members' && <MembersTab client={client} room={room} />}
        {tab === 'permissions' && <PermissionsTab client={client} room={room} />}
      </div>
    </div>
  );
}
