import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { KnownMembership, type MatrixClient } from 'matrix-js-sdk';
import { Check, ChevronDown, Plus, Search, Server, Trash2 } from 'lucide-react';
import { avatarUrlFromMxc } from '../../entities/room';
import { HOMESERVER_SERVER_NAME } from '../../shared/config/endpoints';
import { useTranslation } from '../../shared/i18n';
import { Avatar, Button, Icon, IconButton, Input, Spinner, cx } from '../../shared/ui';
import { serverOfUserId } from '../../shared/utils/userId';
import { useAuthenticatedMedia } from '../../system/matrix';
import { roleForLevel, roomPowerFacts, memberLevel } from '../room-settings';
import {
  CUSTOM_SERVERS_KEY,
  DIRECTORY_SEARCH_DELAY_MS,
  PUBLIC_MATRIX_SERVER,
  checkServerToAdd,
  directoryEntryName,
  directoryQuery,
  directoryServers,
  mergeDirectoryPage,
  parseCustomServers,
  parseDirectoryAnswer,
  type DirectoryEntry,
} from './rules';
import { rememberDirectoryEntry } from './store';
import './PublicGroups.css';

function readCustomServers(): string[] {
  try {
    return parseCustomServers(localStorage.getItem(CUSTOM_SERVERS_KEY));
  } catch {
    return [];
  }
}

function storeCustomServers(servers: readonly string[]): void {
  try {
    localStorage.setItem(CUSTOM_SERVERS_KEY, JSON.stringify(servers));
  } catch (error) {
    console.warn('[PublicGroups] Could not store the servers:', error);
  }
}

/** The directory's other defaults besides the user's own server (a setting: the product's server and one large public one). */
export const DEFAULT_DIRECTORY_SERVERS: readonly string[] = [HOMESERVER_SERVER_NAME, PUBLIC_MATRIX_SERVER];

export interface PublicDirectoryProps {
  client: MatrixClient;
  /** An entry was chosen: show its preview. */
  onPreview: (entry: DirectoryEntry) => void;
}

function EntryRow({ client, entry, onClick }: { client: MatrixClient; entry: DirectoryEntry; onClick: () => void }) {
  const { t, language } = useTranslation();
  // Pictures come through the user's own homeserver, with the session's token.
  const src = useAuthenticatedMedia(client, avatarUrlFromMxc(client, entry.avatarUrl, 40));
  const name = directoryEntryName(entry, t('groups.public_unnamed'));
  const room = client.getRoom(entry.roomId);
  const joined = room?.getMyMembership() === KnownMembership.Join;
  let role: string | undefined;
  if (joined && room) {
    const facts = roomPowerFacts(room);
    const r = facts.content ? roleForLevel(memberLevel(facts, client.getSafeUserId())) : 'member';
    role = t(`chats.role_${r === 'moderator' ? 'mod' : r}`);
  }
  return (
    <li>
      <button type="button" className="vy-public-row" onClick={onClick} data-room-id={entry.roomId}>
        <Avatar name={name} src={src} size={40} decorative className="vy-public-row__avatar" />
        <span className="vy-public-row__text">
          <span className="vy-public-row__name">{name}</span>
          <span className="vy-public-row__meta">
            {t('groups.public_members', { count: entry.members, formatted: new Intl.NumberFormat(language).format(entry.members) })}
            {entry.canonicalAlias && ` · ${entry.canonicalAlias}`}
          </span>
        </span>
        {role && <span className="vy-public-row__role">{role}</span>}
      </button>
    </li>
  );
}

/** The "Public" tab: a server, a search and the groups its directory lists. */
export function PublicDirectory({ client, onPreview }: PublicDirectoryProps) {
  const { t } = useTranslation();
  const own = serverOfUserId(client.getUserId()) ?? HOMESERVER_SERVER_NAME;
  const [custom, setCustom] = useState<string[]>(readCustomServers);
  const servers = useMemo(() => directoryServers(own, DEFAULT_DIRECTORY_SERVERS, custom), [own, custom]);
  const [server, setServer] = useState(own.toLowerCase());
  const [menuOpen, setMenuOpen] = useState(false);
  const [adding, setAdding] = useState('');
  const [addError, setAddError] = useState<string | null>(null);
  const [addBusy, setAddBusy] = useState(false);
  const [text, setText] = useState('');
  const [term, setTerm] = useState('');
  const [entries, setEntries] = useState<DirectoryEntry[]>([]);
  const [nextBatch, setNextBatch] = useState<string | undefined>();
  const [loading, setLoading] = useState(false);
  const [failed, setFailed] = useState(false);
  const generation = useRef(0);
  const selector = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const timer = setTimeout(() => setTerm(text.trim()), DIRECTORY_SEARCH_DELAY_MS);
    return () => clearTimeout(timer);
  }, [text]);

  const load = useCallback(
    async (since?: string) => {
      const mine = ++generation.current;
      setLoading(true);
      setFailed(false);
      if (!since) {
        setEntries([]);
        setNextBatch(undefined);
      }
      try {
        const answer = await client.publicRooms(directoryQuery(term, server, own, since) as never);
        if (mine !== generation.current) return;
        const page = parseDirectoryAnswer(answer);
        setEntries((current) => mergeDirectoryPage(current, page, !!since));
        setNextBatch(page.nextBatch);
      } catch (error) {
        if (mine !== generation.current) return;
        console.warn('[PublicGroups] Directory query failed:', error);
        setFailed(true);
      } finally {
        if (mine === generation.current) setLoading(false);
      }
    },
    [client, term, server, own],
  );

  useEffect(() => void load(), [load]);

  useEffect(() => {
    if (!menuOpen) return;
    const onDown = (event: PointerEvent) => {
      if (!selector.current?.contains(event.target as Node)) setMenuOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setMenuOpen(false);
    };
    document.addEventListener('pointerdown', onDown, true);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('pointerdown', onDown, true);
      document.removeEventListener('keydown', onKey);
    };
  }, [menuOpen]);

  const addServer = async () => {
    const check = checkServerToAdd(adding, servers);
    if (check.kind === 'drop') {
      setAdding('');
      return;
    }
    setAddBusy(true);
    setAddError(null);
    try {
      await client.publicRooms({ server: check.name, limit: 1 });
      const next = [...custom, check.name];
      setCustom(next);
      storeCustomServers(next);
      setServer(check.name);
      setAdding('');
      setMenuOpen(false);
    } catch (error) {
      console.warn('[PublicGroups] Server did not answer:', error);
      setAddError(`${t('groups.public_cannot_connect')}${check.name}`);
    } finally {
      setAddBusy(false);
    }
  };

  const removeServer = (name: string) => {
    const next = custom.filter((s) => s !== name);
    setCustom(next);
    storeCustomServers(next);
    if (server === name) setServer(own.toLowerCase());
  };

  const choose = (entry: DirectoryEntry) => {
    rememberDirectoryEntry(entry);
    onPreview(entry);
  };

  return (
    <div className="vy-public">
      <div className="vy-public__server" ref={selector}>
        <button type="button" className="vy-public__server-button" aria-haspopup="listbox" aria-expanded={menuOpen} onClick={() => setMenuOpen((o) => !o)}>
          <Icon icon={Server} size={16} />
          <span className="vy-public__server-name">{server}</span>
          {server === own.toLowerCase() && <span className="vy-public__home">({t('groups.public_home')})</span>}
          <Icon icon={ChevronDown} size={16} />
        </button>
        {menuOpen && (
          <div className="vy-public__servers">
            <ul role="listbox" aria-label={t('groups.public_servers')} className="vy-public__server-list">
              {servers.map((s) => (
                <li key={s.name} role="option" aria-selected={s.name === server} className={cx('vy-public__server-option', s.name === server && 'vy-public__server-option--selected')}>
                  <button
                    type="button"
                    className="vy-public__server-pick"
                    onClick={() => {
                      setServer(s.name);
                      setMenuOpen(false);
                    }}
                  >
                    {s.name === server && <Icon icon={Check} size={14} />}
                    <span>{s.name}</span>
                    {s.home && <span className="vy-public__home">({t('groups.public_home')})</span>}
                  </button>
                  {s.custom && <IconButton icon={Trash2} size="sm" label={t('groups.public_remove_server', { server: s.name })} onClick={() => removeServer(s.name)} />}
                </li>
              ))}
            </ul>
            <form
              className="vy-public__add"
              onSubmit={(event) => {
                event.preventDefault();
                void addServer();
              }}
            >
              <Input size="sm" value={adding} placeholder={t('groups.public_add_server_placeholder')} aria-label={t('groups.public_add_server')} onChange={(e) => setAdding(e.target.value)} disabled={addBusy} />
              <IconButton icon={Plus} size="sm" type="submit" label={t('groups.public_add_server')} disabled={addBusy} />
            </form>
            {addError && (
              <p className="vy-public__error" role="alert">
                {addError}
              </p>
            )}
          </div>
        )}
      </div>
      <div className="vy-sidebar__search">
        <Input type="search" size="md" value={text} placeholder={t('groups.public_search')} aria-label={t('groups.public_search')} onChange={(e) => setText(e.target.value)} leading={<Icon icon={Search} size={16} />} />
      </div>
      <div className="vy-public__results">
        {failed && (
          <p className="vy-public__error" role="alert">
            {t('groups.public_load_failed')}
            {server}
          </p>
        )}
        {entries.length > 0 && (
          <ul className="vy-public__list" aria-label={t('groups.public_results')}>
            {entries.map((entry) => (
              <EntryRow
                key={entry.roomId}
                client={client}
                entry={entry}
                onClick={() => choose(entry)}
              />
            ))}
          </ul>
        )}
        {loading && (
          <div className="vy-public__loading" role="status">
            <Spinner size="sm" />
          </div>
        )}
        {!loading && !failed && entries.length === 0 && (
          <div className="vy-list-empty" role="status">
            <span className="vy-list-empty__title">{t('groups.public_no_groups')}</span>
            <span className="vy-list-empty__hint">{term !== '' ? t('groups.public_try_different') : t('groups.public_no_groups_on', { server })}</span>
          </div>
        )}
        {!loading && nextBatch && (
          <Button variant="secondary" size="sm" className="vy-public__more" onClick={() => void load(nextBatch)}>
            {t('groups.public_load_more')}
          </Button>
        )}
      </div>
    </div>
  );
}
