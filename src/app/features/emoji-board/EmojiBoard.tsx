// The emoji board: Unicode emoji in their groups, the most used recent ones,
// custom emoji and stickers of the image packs that apply, and a search over
// all of them. Groups are drawn through a virtual list; the sidebar follows
// the group at the top and scrolls to the one clicked.
import { memo, useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent, type MouseEvent, type RefObject } from 'react';
import { useVirtualizer } from '@tanstack/react-virtual';
import { Clock, Search, Smile, Sticker } from 'lucide-react';
import type { MatrixClient, Room } from 'matrix-js-sdk';
import { useTranslation } from '../../shared/i18n';
import { Icon, Spinner, cx, useFocusTrap } from '../../shared/ui';
import { mxcUrlToHttp, useAuthenticatedMedia } from '../../system/matrix';
import { EMOJI_GROUPS, useEmojiIndex, type EmojiIndex, type IEmoji } from './emojiData';
import { packAvatar, packImages, type ImagePack, type ImageUsage, type PackImage } from './imagePacks';
import { BOARD_RECENT_EMOJI, addRecentEmoji, topRecentEmoji, useRecentEmoji } from './recentEmoji';
import { SEARCH_DEBOUNCE_MS, SEARCH_MAX_LENGTH, SEARCH_SHOWN, searchBoard, type BoardItem } from './search';
import { useRelevantImagePacks } from './usePacks';

export type EmojiBoardTab = 'Emoji' | 'Sticker';

export interface EmojiBoardProps {
  client: MatrixClient;
  /** The tab shown first. */
  tab?: EmojiBoardTab;
  /** Offer the sticker tab (default: when stickers can be chosen). */
  showStickerTab?: boolean;
  /** The rooms whose packs apply (the room and its parent spaces). */
  rooms: readonly Room[];
  /** Closes the board; focus goes back to where it was when the board opened. */
  onClose: () => void;
  onEmojiSelect?: (unicode: string, shortcode: string) => void;
  onCustomEmojiSelect?: (mxc: string, shortcode: string, label: string) => void;
  /** A sticker, with its image info from the pack when it has one. */
  onStickerSelect?: (mxc: string, shortcode: string, label: string, info?: Readonly<Record<string, unknown>>) => void;
  /** Free text may be sent as a reaction ("React" chip). */
  allowTextCustomEmoji?: boolean;
  /** Record Unicode choices as recent (default true). */
  addToRecentEmoji?: boolean;
  /** Elements whose clicks do not count as outside (the button that toggles the board). */
  insideRefs?: readonly RefObject<HTMLElement | null>[];
}

interface BoardGroup {
  id: string;
  label: string;
  /** Sidebar icon: an emoji, a pack picture, or a symbol. */
  icon: { kind: 'emoji'; text: string } | { kind: 'image'; mxc: string } | { kind: 'recent' } | { kind: 'letter'; text: string };
  items: BoardItem[];
}

interface Preview {
  text?: string;
  mxc?: string;
  shortcode: string;
}

const INITIAL_PREVIEW: Preview = { text: '🙂', shortcode: 'slight_smile' };
/** Estimated height of a group row before it is measured. */
const GROUP_ESTIMATE_PX = 40;

function imageLabel(image: PackImage): string {
  return image.body ?? image.shortcode;
}

function packGroups(packs: readonly ImagePack[], usage: ImageUsage, client: MatrixClient, t: (key: string) => string): BoardGroup[] {
  return packs.map((pack) => {
    const room = pack.address ? client.getRoom(pack.address.roomId) : null;
    const label = pack.meta.displayName ?? (pack.id === client.getUserId() ? t('emotions.board_personal_pack') : room?.name || t('emotions.board_unknown_pack'));
    const avatar = packAvatar(pack, usage);
    return {
      id: `pack:${pack.id}`,
      label,
      icon: avatar ? { kind: 'image', mxc: avatar } : { kind: 'letter', text: label.slice(0, 1).toUpperCase() },
      items: packImages(pack, usage).map((image) => ({ kind: 'image', image, packId: pack.id }) as BoardItem),
    };
  });
}

function unicodeGroups(index: EmojiIndex, t: (key: string) => string): BoardGroup[] {
  return EMOJI_GROUPS.map((group) => {
    const items = (index.groups.get(group.id) ?? []).map((emoji) => ({ kind: 'emoji', emoji }) as BoardItem);
    return { id: `unicode:${group.id}`, label: t(group.labelKey), icon: { kind: 'emoji', text: (index.groups.get(group.id) ?? [])[0]?.unicode ?? '' }, items };
  });
}

function PackPicture({ client, mxc, label, size }: { client: MatrixClient; mxc: string; label: string; size: number }) {
  const src = useAuthenticatedMedia(client, mxcUrlToHttp(client, mxc));
  return src ? (
    <img src={src} alt={label} loading="lazy" draggable={false} width={size} height={size} className="vy-emoji-board__picture" />
  ) : (
    <span className="vy-emoji-board__picture vy-emoji-board__picture--pending" style={{ width: size, height: size }} role="img" aria-label={label} />
  );
}

interface ItemHandlers {
  onPick: (item: BoardItem, event: MouseEvent) => void;
  onHover: (item: BoardItem) => void;
}

const BoardItemButton = memo(function BoardItemButton({ client, item, handlers, sticker }: { client: MatrixClient; item: BoardItem; handlers: ItemHandlers; sticker: boolean }) {
  const { t } = useTranslation();
  if (item.kind === 'emoji') {
    return (
      <button
        type="button"
        className="vy-emoji-board__item"
        data-board-item
        aria-label={t('emotions.board_emoji_label', { label: item.emoji.label })}
        title={`:${item.emoji.shortcode}:`}
        onClick={(e) => handlers.onPick(item, e)}
        onMouseEnter={() => handlers.onHover(item)}
        onFocus={() => handlers.onHover(item)}
      >
        {item.emoji.unicode}
      </button>
    );
  }
  const label = imageLabel(item.image);
  return (
    <button
      type="button"
      className={cx('vy-emoji-board__item', sticker && 'vy-emoji-board__item--sticker')}
      data-board-item
      data-shortcode={item.image.shortcode}
      title={`:${item.image.shortcode}:`}
      onClick={(e) => handlers.onPick(item, e)}
      onMouseEnter={() => handlers.onHover(item)}
      onFocus={() => handlers.onHover(item)}
    >
      <PackPicture client={client} mxc={item.image.url} label={label} size={sticker ? 64 : 28} />
    </button>
  );
});

function GroupIcon({ client, icon, label }: { client: MatrixClient; icon: BoardGroup['icon']; label: string }) {
  switch (icon.kind) {
    case 'recent':
      return <Icon icon={Clock} size={18} />;
    case 'emoji':
      return <span className="vy-emoji-board__group-emoji" aria-hidden>{icon.text}</span>;
    case 'letter':
      return <span className="vy-emoji-board__group-letter" aria-hidden>{icon.text}</span>;
    case 'image':
      return <PackPicture client={client} mxc={icon.mxc} label={label} size={22} />;
  }
}

function isEditable(target: EventTarget | null): boolean {
  return target instanceof HTMLElement && (target.isContentEditable || target.tagName === 'INPUT' || target.tagName === 'TEXTAREA');
}

export function EmojiBoard(props: EmojiBoardProps) {
  const { client, rooms, onClose, onEmojiSelect, onCustomEmojiSelect, onStickerSelect, allowTextCustomEmoji, addToRecentEmoji = true } = props;
  const { t } = useTranslation();
  const showStickerTab = props.showStickerTab ?? onStickerSelect !== undefined;
  const [tab, setTab] = useState<EmojiBoardTab>(props.tab === 'Sticker' && showStickerTab ? 'Sticker' : 'Emoji');
  const [query, setQuery] = useState('');
  const [searchFor, setSearchFor] = useState('');
  const [preview, setPreview] = useState<Preview>(INITIAL_PREVIEW);
  const [activeGroup, setActiveGroup] = useState<string | null>(null);
  const rootRef = useRef<HTMLDivElement>(null);
  const scrollRef = useRef<HTMLDivElement>(null);
  const index = useEmojiIndex();
  const recent = useRecentEmoji(client);
  const usage: ImageUsage = tab === 'Sticker' ? 'sticker' : 'emoticon';
  const packs = useRelevantImagePacks(client, usage, rooms);

  useFocusTrap(rootRef, true);

  // The search runs a moment after the last keystroke.
  useEffect(() => {
    const timer = setTimeout(() => setSearchFor(query), SEARCH_DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [query]);

  const groups = useMemo<BoardGroup[]>(() => {
    if (tab === 'Sticker') return packGroups(packs, 'sticker', client, t);
    const out: BoardGroup[] = [];
    if (index) {
      const top = topRecentEmoji(recent, BOARD_RECENT_EMOJI, index);
      if (top.length > 0) out.push({ id: 'recent', label: t('emotions.board_recent'), icon: { kind: 'recent' }, items: top.map((emoji) => ({ kind: 'emoji', emoji })) });
    }
    out.push(...packGroups(packs, 'emoticon', client, t));
    if (index) out.push(...unicodeGroups(index, t));
    return out;
  }, [tab, packs, client, t, index, recent]);

  const results = useMemo(() => {
    if (searchFor.trim() === '') return null;
    const images = packs.flatMap((pack) => packImages(pack, usage).map((image) => ({ image, packId: pack.id })));
    return searchBoard(searchFor, images, tab === 'Emoji' && index ? index.emojis : []).slice(0, SEARCH_SHOWN);
  }, [searchFor, packs, usage, tab, index]);

  const virtualizer = useVirtualizer({
    count: groups.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => GROUP_ESTIMATE_PX,
    overscan: 2,
    getItemKey: (i) => groups[i]?.id ?? i,
  });

  // The sidebar marks the group at the top of the view.
  const onScroll = useCallback(() => {
    const offset = scrollRef.current?.scrollTop ?? 0;
    const top = virtualizer.getVirtualItems().find((item) => item.end > offset + 1);
    if (top) setActiveGroup(groups[top.index]?.id ?? null);
  }, [virtualizer, groups]);

  const switchTab = (next: EmojiBoardTab) => {
    setTab(next);
    setActiveGroup(null);
    scrollRef.current?.scrollTo({ top: 0 });
  };

  // A click outside closes the board.
  useEffect(() => {
    const onDown = (event: globalThis.MouseEvent) => {
      const target = event.target as Node | null;
      if (!target || rootRef.current?.contains(target)) return;
      if (props.insideRefs?.some((ref) => ref.current?.contains(target))) return;
      onClose();
    };
    document.addEventListener('mousedown', onDown);
    return () => document.removeEventListener('mousedown', onDown);
  }, [onClose, props.insideRefs]);

  const handlers = useMemo<ItemHandlers>(
    () => ({
      onHover: (item) =>
        setPreview(item.kind === 'emoji' ? { text: item.emoji.unicode, shortcode: item.emoji.shortcode } : { mxc: item.image.url, shortcode: item.image.shortcode }),
      onPick: (item, event) => {
        const keepOpen = event.altKey || event.shiftKey;
        if (item.kind === 'emoji') {
          onEmojiSelect?.(item.emoji.unicode, item.emoji.shortcode);
          if (addToRecentEmoji && !keepOpen) void addRecentEmoji(client, item.emoji.unicode);
        } else if (tab === 'Sticker') {
          onStickerSelect?.(item.image.url, item.image.shortcode, imageLabel(item.image), item.image.info);
        } else {
          onCustomEmojiSelect?.(item.image.url, item.image.shortcode, imageLabel(item.image));
        }
        if (!keepOpen) onClose();
      },
    }),
    [client, tab, onEmojiSelect, onStickerSelect, onCustomEmojiSelect, addToRecentEmoji, onClose],
  );

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === 'Escape') {
      if (!isEditable(event.target)) event.stopPropagation();
      event.preventDefault();
      onClose();
      return;
    }
    const forward = event.key === 'ArrowRight' || event.key === 'ArrowDown';
    const backward = event.key === 'ArrowLeft' || event.key === 'ArrowUp';
    if ((!forward && !backward) || isEditable(event.target)) return;
    const items = [...(rootRef.current?.querySelectorAll<HTMLElement>('[data-board-item]') ?? [])];
    if (items.length === 0) return;
    event.preventDefault();
    const at = items.indexOf(document.activeElement as HTMLElement);
    const next = at < 0 ? 0 : Math.min(items.length - 1, Math.max(0, at + (forward ? 1 : -1)));
    items[next].focus();
  };

  const reactText = query.trim();
  const sticker = tab === 'Sticker';
  const virtualItems = virtualizer.getVirtualItems();
  return (
    <div ref={rootRef} className="vy-emoji-board" role="dialog" aria-label={t('emotions.board_title')} onKeyDown={onKeyDown} tabIndex={-1} data-testid="emoji-board">
      <div className="vy-emoji-board__head">
        {showStickerTab && (
          <div className="vy-emoji-board__tabs" role="tablist" aria-label={t('emotions.board_title')}>
            {(['Emoji', 'Sticker'] as const).map((id) => (
              <button key={id} type="button" role="tab" aria-selected={tab === id} className={cx('vy-emoji-board__tab', tab === id && 'vy-emoji-board__tab--active')} onClick={() => switchTab(id)}>
                <Icon icon={id === 'Emoji' ? Smile : Sticker} size={16} />
                {id === 'Emoji' ? t('emotions.board_tab_emoji') : t('emotions.board_tab_sticker')}
              </button>
            ))}
          </div>
        )}
        <label className="vy-emoji-board__search">
          <Icon icon={Search} size={16} />
          <input
            type="search"
            value={query}
            maxLength={SEARCH_MAX_LENGTH}
            placeholder={allowTextCustomEmoji ? t('emotions.board_search_or_react') : t('emotions.board_search')}
            aria-label={allowTextCustomEmoji ? t('emotions.board_search_or_react') : t('emotions.board_search')}
            onChange={(e) => setQuery(e.target.value)}
            data-autofocus
          />
        </label>
        {allowTextCustomEmoji && reactText !== '' && (
          <button
            type="button"
            className="vy-emoji-board__react"
            onClick={() => {
              onCustomEmojiSelect?.(reactText, reactText, reactText);
              onClose();
            }}
          >
            {t('emotions.board_react')}
          </button>
        )}
      </div>
      <div className="vy-emoji-board__body">
        {!results && groups.length > 0 && (
          <nav className="vy-emoji-board__sidebar" aria-label={t('emotions.board_groups')}>
            {groups.map((group, i) => (
              <button
                key={group.id}
                type="button"
                className={cx('vy-emoji-board__group-button', (activeGroup ?? groups[0]?.id) === group.id && 'vy-emoji-board__group-button--active')}
                aria-label={group.label}
                title={group.label}
                onClick={() => {
                  setActiveGroup(group.id);
                  virtualizer.scrollToIndex(i, { align: 'start' });
                }}
              >
                <GroupIcon client={client} icon={group.icon} label={group.label} />
              </button>
            ))}
          </nav>
        )}
        <div ref={scrollRef} className="vy-emoji-board__scroll" onScroll={onScroll} data-testid="emoji-board-scroll">
          {results ? (
            results.length === 0 ? (
              <p className="vy-emoji-board__empty">{t('emotions.board_no_results')}</p>
            ) : (
              <div className="vy-emoji-board__grid" role="group" aria-label={t('emotions.board_results')}>
                {results.map((item) => (
                  <BoardItemButton key={item.kind === 'emoji' ? item.emoji.hexcode : `${item.packId}/${item.image.shortcode}`} client={client} item={item} handlers={handlers} sticker={sticker} />
                ))}
              </div>
            )
          ) : groups.length === 0 ? (
            sticker ? (
              <div className="vy-emoji-board__empty">
                <p className="vy-emoji-board__empty-title">{t('emotions.board_no_sticker_packs')}</p>
                <p>{t('emotions.board_no_sticker_packs_hint')}</p>
              </div>
            ) : (
              <div className="vy-emoji-board__empty">
                <Spinner label={t('emotions.board_loading')} />
              </div>
            )
          ) : (
            <div className="vy-emoji-board__sizer" style={{ height: virtualizer.getTotalSize() }}>
              {virtualItems.map((v) => {
                const group = groups[v.index];
                return (
                  <section
                    key={v.key}
                    ref={virtualizer.measureElement}
                    data-index={v.index}
                    className="vy-emoji-board__group"
                    style={{ transform: `translateY(${v.start}px)` }}
                    aria-label={group.label}
                    data-group-id={group.id}
                  >
                    <h3 className="vy-emoji-board__group-title">{group.label}</h3>
                    <div className={cx('vy-emoji-board__grid', sticker && 'vy-emoji-board__grid--stickers')}>
                      {group.items.map((item) => (
                        <BoardItemButton key={item.kind === 'emoji' ? item.emoji.hexcode : `${item.packId}/${item.image.shortcode}`} client={client} item={item} handlers={handlers} sticker={sticker} />
                      ))}
                    </div>
                  </section>
                );
              })}
            </div>
          )}
        </div>
      </div>
      <div className="vy-emoji-board__preview" aria-hidden>
        {preview.mxc ? <PackPicture client={client} mxc={preview.mxc} label={preview.shortcode} size={28} /> : <span className="vy-emoji-board__preview-emoji">{preview.text}</span>}
        <span className="vy-emoji-board__preview-code">:{preview.shortcode}:</span>
      </div>
    </div>
  );
}

export type { IEmoji };
