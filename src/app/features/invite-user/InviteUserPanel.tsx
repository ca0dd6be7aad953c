import { useEffect, useMemo, useState, type FormEvent } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import { KnownMembership } from 'matrix-js-sdk';
import { Search, UserPlus, X } from 'lucide-react';
import { HOMESERVER_SERVER_NAME } from '../../shared/config/endpoints';
import { useTranslation } from '../../shared/i18n';
import { Avatar, Button, Icon, IconButton, Input, TextField } from '../../shared/ui';
import { getLocalpart, serverOfUserId } from '../../shared/utils/userId';
import { DMRoomMap, inviteIntoRoom, useAuthenticatedMedia } from '../../system/matrix';
import { avatarUrlFromMxc } from '../../entities/room';
import { roomIdLists } from '../../system/state/rooms';
import { normalizeDMTarget, serverDisplayName } from '../direct-messages';
import { searchInSlices, type SearchHit } from './listSearch';
import './InviteUserPanel.css';

export const INVITE_SUGGESTIONS_SHOWN = 20;

export interface InviteUserPanelProps {
  client: MatrixClient;
  roomId: string;
  /** "Cancel" (the panel or the conference view closes it). */
  onClose: () => void;
}

/** People to suggest: users the user has direct chats with, who are not in the room yet. */
export function inviteCandidates(client: MatrixClient, roomId: string): string[] {
  const map = DMRoomMap.sharedOrUndefined();
  if (!map) return [];
  const room = client.getRoom(roomId);
  const joined = new Set(room?.getMembers().filter((m) => m.membership === KnownMembership.Join).map((m) => m.userId) ?? []);
  return map.getDirectChatUserIds(roomIdLists.getSnapshot().joined).filter((id) => !joined.has(id) && id !== client.getUserId());
}

/** "Invite User": one person at a time, by id or from the people the user chats with, with an optional reason. */
/** A known user's picture (from authenticated media), else the initial. */
function UserAvatar({ client, userId, size }: { client: MatrixClient; userId: string; size: number }) {
  const src = useAuthenticatedMedia(client, avatarUrlFromMxc(client, client.getUser(userId)?.avatarUrl, size));
  return <Avatar name={getLocalpart(userId)} src={src} size={size} decorative />;
}

export function InviteUserPanel({ client, roomId, onClose }: InviteUserPanelProps) {
  const { t } = useTranslation();
  const ownServer = serverOfUserId(client.getUserId());
  const [text, setText] = useState('');
  const [chosen, setChosen] = useState<string | null>(null);
  const [reason, setReason] = useState('');
  const [hits, setHits] = useState<SearchHit<string>[]>([]);
  const [searching, setSearching] = useState(false);
  const [busy, setBusy] = useState(false);
  const [result, setResult] = useState<{ ok: boolean; text: string } | null>(null);
  const candidates = useMemo(() => inviteCandidates(client, roomId), [client, roomId]);
  const typed = normalizeDMTarget(text, ownServer);
  const invitee = chosen ?? typed;
  const query = text.trim();

  useEffect(() => {
    setHits([]);
    // A full id needs no suggestions; a bare name may still match someone.
    if (query === '' || query.includes(':')) {
      setSearching(false);
      return;
    }
    setSearching(true);
    return searchInSlices(candidates, getLocalpart, query, (found, done) => {
      setHits(found);
      if (done) setSearching(false);
    });
  }, [candidates, query]);

  const placeholder = ownServer ? t('invite.placeholder_server', { server: serverDisplayName(ownServer, HOMESERVER_SERVER_NAME) }) : t('invite.placeholder');
  const clear = () => {
    setText('');
    setChosen(null);
    setHits([]);
    setResult(null);
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!invitee || busy) return;
    setBusy(true);
    setResult(null);
    try {
      await inviteIntoRoom(client, roomId, invitee, DMRoomMap.sharedOrUndefined(), reason.trim() || undefined);
      setResult({ ok: true, text: t('invite.sent') });
      setText('');
      setChosen(null);
      setReason('');
    } catch (error) {
      const message = error instanceof Error && error.message ? error.message : t('invite.failed');
      setResult({ ok: false, text: message });
    } finally {
      setBusy(false);
    }
  };

  const suggestions = hits.filter((hit) => hit.item !== invitee).slice(0, INVITE_SUGGESTIONS_SHOWN);
  return (
    <form className="vy-invite" onSubmit={(e) => void submit(e)} noValidate>
      <Input
        size="lg"
        value={text}
        placeholder={placeholder}
        aria-label={t('invite.user_label')}
        autoFocus
        autoComplete="off"
        spellCheck={false}
        disabled={busy}
        onChange={(e) => {
          setText(e.target.value);
          setChosen(null);
          setResult(null);
        }}
        leading={<Icon icon={Search} size={16} />}
        trailing={text !== '' || chosen ? <IconButton icon={X} size="sm" label={t('invite.clear')} onClick={clear} /> : undefined}
      />
      {invitee && (
        <div className="vy-invite__card" data-testid="invitee">
          <UserAvatar client={client} userId={invitee} size={40} />
          <span className="vy-invite__who">
            <span className="vy-invite__name">{getLocalpart(invitee)}</span>
            <span className="vy-invite__id">{invitee}</span>
          </span>
        </div>
      )}
      {invitee && (
        <TextField label={t('invite.reason')} value={reason} onChange={(e) => setReason(e.target.value)} maxLength={500} disabled={busy} />
      )}
      {suggestions.length > 0 && (
        <ul className="vy-invite__results" aria-label={t('invite.suggestions')}>
          {suggestions.map((hit) => (
            <li key={hit.item}>
              <button
                type="button"
                className="vy-invite__result"
                onClick={() => {
                  setChosen(hit.item);
                  setText(hit.item);
                }}
              >
                <UserAvatar client={client} userId={hit.item} size={32} />
                <span className="vy-invite__who">
                  <span className="vy-invite__name">{getLocalpart(hit.item)}</span>
                  <span className="vy-invite__id">{hit.item}</span>
                </span>
              </button>
            </li>
          ))}
        </ul>
      )}
      {!invitee && !searching && suggestions.length === 0 && (
        <p className="vy-invite__hint" role="status">
          {query === '' ? t('invite.search_hint') : t('invite.no_users')}
        </p>
      )}
      {result && (
        <p className={result.ok ? 'vy-invite__ok' : 'vy-invite__error'} role={result.ok ? 'status' : 'alert'}>
          {result.text}
        </p>
      )}
      <div className="vy-invite__actions">
        <Button variant="secondary" onClick={onClose} disabled={busy}>
          {t('common.cancel')}
        </Button>
        <Button type="submit" disabled={!invitee || busy} before={<Icon icon={UserPlus} size={16} />}>
          {busy ? t('invite.inviting') : t('invite.invite')}
        </Button>
      </div>
    </form>
  );
}
