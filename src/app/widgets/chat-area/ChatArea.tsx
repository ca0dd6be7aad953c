// The chat area of the selected room, top to bottom: header, member card,
// jump-to-date form or compact app panel, conference banner, then either
// the threads view or the timeline with, below it, the reply preview, the
// decryption banner, the open inline form and the composer (or edit bar).
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { MatrixClient, MatrixEvent, Room } from 'matrix-js-sdk';
import {
  ENABLE_ENCRYPTION_CONTENT,
  composerDrafts,
  getReplyPreview,
  insertAtSelection,
  useAutoBackupRestore,
  useBackupKeyOnDevice,
  useEditMessage,
  useRoomMessages,
  useSendMessage,
  useTypingIndicator,
  useTypingStatusUpdater,
  useComposerDraft,
} from '../../features/messaging';
import {
  contentBody,
  createSystemRowContext,
  emptyTimelineSnapshot,
  eventContent,
  useDecryptionErrors,
  useFilteredMessages,
  useTimelineRows,
  type VeyraEmotion,
} from '../../entities/message';
import { ReactionViewerModal } from '../../features/message-actions';
import { useRoom } from '../../entities/room';
import { useTranslation } from '../../shared/i18n';
import { useScreenSize } from '../../shared/screen-size';
import { ErrorBoundary, Spinner } from '../../shared/ui';
import { useMatrixClient } from '../../system/client/lifecycle/clientContext';
import { navigationStore } from '../../system/state/navigation';
import { useSetting } from '../../system/state/settings';
import { ChatHeader, ChatSearchBar } from '../chat-header';
import type { BubbleActions } from '../message-bubble';
import { EditMessageBar, EmotionForm, MessageInput, ReplyPreview } from '../message-input';
import { NO_INLINE_FORM, decryptionBannerKind, readNoteDismissed, toggleInlineForm, writeNoteDismissed, type ChatInlineForm, type InlineFormState } from './chatAreaRules';
import { DecryptionBanner } from './DecryptionBanner';
import { MemberMiniCard } from './MemberMiniCard';
import { MessageContextMenu, type MessageContextMenuState } from './MessageContextMenu';
import { getChatAreaSlots } from './slots';
import { Timeline, type TimelineHandle } from './Timeline';
import { installChatAreaTestHooks } from './testHooks';
import { drawableItems } from './timelineRows';
import { useRoomFacts } from './useRoomFacts';
import './ChatArea.css';

if (__VEYRA_TEST_HOOKS__) installChatAreaTestHooks();

const EMPTY_SNAPSHOT = emptyTimelineSnapshot();

export interface ChatAreaProps {
  roomId: string;
}

export function ChatArea({ roomId }: ChatAreaProps) {
  const client = useMatrixClient();
  const room = useRoom(client, roomId);
  if (!room) {
    return (
      <section className="vy-chat-area vy-chat-area--pending" data-testid="chat-area">
        <Spinner />
      </section>
    );
  }
  return <ChatAreaView client={client} room={room} />;
}

/** While an inline form is open, Escape anywhere closes it and goes no further. */
function useEscapeCloses(open: boolean, close: () => void): void {
  useEffect(() => {
    if (!open) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || e.defaultPrevented) return;
      // A dialog or menu on top closes first.
      if (e.target instanceof Element && e.target.closest('[role="dialog"], [role="alertdialog"], [role="menu"]')) return;
      e.preventDefault();
      e.stopPropagation();
      close();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [open, close]);
}

function ChatAreaView({ client, room }: { client: MatrixClient; room: Room }) {
  const { t } = useTranslation();
  const slots = getChatAreaSlots();
  const myUserId = client.getSafeUserId();
  const narrow = useScreenSize() === 'Mobile';
  const [sendOnEnter] = useSetting('sendOnEnter');
  const facts = useRoomFacts(client, room);
  const roomId = room.roomId;

  // Frame state of this room; cleared when another room is shown.
  const [inline, setInline] = useState<InlineFormState>(NO_INLINE_FORM);
  const [memberCard, setMemberCard] = useState<string | null>(null);
  const [search, setSearch] = useState<{ open: boolean; text: string }>({ open: false, text: '' });
  const [threads, setThreads] = useState<{ open: boolean; threadId: string | null }>({ open: false, threadId: null });
  const [menu, setMenu] = useState<MessageContextMenuState | null>(null);
  const [reactionViewer, setReactionViewer] = useState<{ eventId: string; key: string } | null>(null);
  // Only a room that drew is restored at the next start (a room that crashes while opening is not).
  useEffect(() => navigationStore.getState().markRoomDrawn(roomId), [roomId]);
  useLayoutEffect(() => {
    setInline(NO_INLINE_FORM);
    setMemberCard(null);
    setSearch({ open: false, text: '' });
    setThreads({ open: false, threadId: null });
    setMenu(null);
    setReactionViewer(null);
  }, [roomId]);

  const messages = useRoomMessages(client, room);
  const { model } = messages;
  // Right after a switch the model still holds the previous room until its layout effect runs.
  const snapshot = messages.roomId === roomId ? messages.snapshot : EMPTY_SNAPSHOT;
  const shown = useFilteredMessages(snapshot.messages, search.open ? search.text : '', snapshot.editsMap);
  const rows = useTimelineRows(shown);
  const items = useMemo(() => drawableItems(rows, createSystemRowContext(room, facts.isDirect)), [rows, room, facts.isDirect]);
  const showsDecryptionErrors = useDecryptionErrors(facts.isEncrypted, snapshot.messages);

  const [backupKeyOnDevice, setBackupKeyOnDevice] = useBackupKeyOnDevice(client);
  const restore = useAutoBackupRestore(client, showsDecryptionErrors);
  const [noteDismissed, setNoteDismissed] = useState(() => readNoteDismissed(myUserId));

  const send = useSendMessage(client, room, facts.isListedDirect);
  const edit = useEditMessage(client, room, snapshot.editsMap);
  const draft = useComposerDraft(roomId);
  const setTyping = useTypingStatusUpdater(client, roomId);
  const typingNames = useTypingIndicator(client, room, t('chat.someone'));

  const timeline = useRef<TimelineHandle>(null);
  const filePicker = useRef<HTMLInputElement>(null);
  const field = useRef<HTMLTextAreaElement>(null);
  const pendingCaret = useRef<number | null>(null);

  const toggleForm = useCallback((form: ChatInlineForm) => setInline((s) => toggleInlineForm(s, form)), []);
  const toggleCompact = useCallback((appId: string, panelId: string) => setInline((s) => toggleInlineForm(s, 'veyrasysCompact', { appId, panelId })), []);
  const closeForm = useCallback(() => setInline(NO_INLINE_FORM), []);
  useEscapeCloses(inline.form !== null, closeForm);

  const focusField = () => requestAnimationFrame(() => field.current?.focus());

  // Latest values for the bubble actions, which stay one object per room.
  const latest = useRef({ edit, model });
  latest.current = { edit, model };
  const actions = useMemo<BubbleActions>(
    () => ({
      openContextMenu: (event: MatrixEvent, point) => {
        const id = event.getId();
        if (!id) return;
        setMenu({ eventId: id, x: point.x, y: point.y, text: contentBody(eventContent(event)), isOwn: event.getSender() === myUserId });
      },
      reply: (event: MatrixEvent) => {
        const id = event.getId();
        if (!id) return;
        composerDrafts.getState().setReplyTarget(roomId, id);
        focusField();
      },
      toggleReaction: (eventId, key) => void latest.current.model.sendReaction(eventId, key),
      openMemberCard: (userId) => setMemberCard(userId),
      vote: (pollId, answerId) => void latest.current.model.sendPollVote(pollId, answerId),
      jumpToEvent: (eventId) => void timeline.current?.jumpToEvent(eventId),
      openReactionViewer: (eventId, key) => setReactionViewer({ eventId, key }),
      openThread: getChatAreaSlots().ThreadsView ? (rootId) => setThreads({ open: true, threadId: rootId }) : undefined,
    }),
    [roomId, myUserId],
  );

  const onTextChange = (text: string) => {
    send.setText(text);
    setTyping(text.trim() !== '');
  };
  const onSend = async () => {
    if (!send.hasMessage) return;
    setTyping(false);
    timeline.current?.scrollToEnd();
    await send.sendMessage();
    focusField();
  };

  const chooseEmotion = (emotion: VeyraEmotion) => {
    const el = field.current;
    const current = composerDrafts.getState().drafts[roomId]?.text ?? '';
    const next = insertAtSelection(current, emotion.shortcode, el?.selectionStart, el?.selectionEnd);
    send.setText(next.text);
    pendingCaret.current = next.caret;
    closeForm();
  };
  useLayoutEffect(() => {
    const caret = pendingCaret.current;
    const el = field.current;
    if (caret === null || !el) return;
    pendingCaret.current = null;
    el.focus();
    el.setSelectionRange(caret, caret);
  });

  const enableEncryption = async () => {
    try {
      await client.sendStateEvent(roomId, 'm.room.encryption' as never, { ...ENABLE_ENCRYPTION_CONTENT } as never, '');
    } catch (err) {
      console.warn('Failed to enable encryption:', err);
      throw err;
    }
  };

  const menuEvent = menu ? room.findEventById(menu.eventId) : undefined;
  const replyEvent = draft.replyToEventId ? room.findEventById(draft.replyToEventId) : undefined;
  const replyPreview = replyEvent && !edit.isEditing
    ? getReplyPreview(room.getMember(replyEvent.getSender() ?? '')?.name, replyEvent.getSender() ?? '', contentBody(eventContent(replyEvent)))
    : null;
  const bannerKind = decryptionBannerKind({
    isEncrypted: facts.isEncrypted,
    showsDecryptionErrors,
    recoveryFormOpen: inline.form === 'recoveryKey',
    noteDismissed,
    backupKeyOnDevice,
    restoreDone: restore.restoreDone,
  });

  const { ThreadsView, PinnedMessages, JumpToDateForm, PollForm, RecoveryKeyForm, ConferenceBanner, HeaderActions, HeaderPanels, CompactPanel, DeviceStatus, uploadFiles } = slots;
  const openCompact = inline.form === 'veyrasysCompact' && inline.compactAppId && inline.compactPanelId ? { appId: inline.compactAppId, panelId: inline.compactPanelId } : null;
  const nav = navigationStore.getState();

  return (
    <section className="vy-chat-area" aria-label={room.name} data-testid="chat-area" data-room-id={roomId}>
      <ChatHeader
        client={client}
        room={room}
        isDirect={facts.isDirect}
        typingNames={typingNames}
        narrow={narrow}
        onBack={() => nav.selectRoom(null)}
        onOpenInfo={() => nav.openInlinePanel('room-info', { roomId })}
        searchOpen={search.open}
        onToggleSearch={() => setSearch((s) => (s.open ? { open: false, text: '' } : { open: true, text: '' }))}
        onOpenThreads={ThreadsView ? () => setThreads((s) => ({ open: !s.open, threadId: null })) : undefined}
        onJumpToDate={JumpToDateForm ? () => toggleForm('jumpToDate') : undefined}
        onOpenAutoDelete={() => nav.openInlinePanel('auto-delete', { roomId })}
        actionsSlot={HeaderActions ? <HeaderActions client={client} room={room} /> : undefined}
        panelButtons={
          HeaderPanels
            ? (position) => (
                <ErrorBoundary area={`header-panels:${position}`} fallback={null}>
                  <HeaderPanels client={client} room={room} position={position} openCompact={openCompact} onOpenCompact={toggleCompact} />
                </ErrorBoundary>
              )
            : undefined
        }
      />
      {search.open && (
        <ChatSearchBar value={search.text} onChange={(text) => setSearch({ open: true, text })} onClose={() => setSearch({ open: false, text: '' })} />
      )}
      {memberCard && (
        <MemberMiniCard
          client={client}
          room={room}
          userId={memberCard}
          canStartChat={!facts.isDirect}
          onClose={() => setMemberCard(null)}
          onOpenProfile={() => nav.openInlinePanel('user-profile', { userId: memberCard, roomId })}
          onStartChat={() => nav.openInlinePanel('create-room', { roomType: 'dm', userId: memberCard })}
        />
      )}
      {inline.form === 'jumpToDate' && JumpToDateForm && (
        <JumpToDateForm client={client} room={room} onClose={closeForm} onJump={(id) => void timeline.current?.jumpToEvent(id)} />
      )}
      {inline.form === 'veyrasysCompact' && CompactPanel && inline.compactAppId && inline.compactPanelId && (
        <CompactPanel client={client} room={room} appId={inline.compactAppId} panelId={inline.compactPanelId} onClose={closeForm} />
      )}
      {ConferenceBanner && <ConferenceBanner client={client} room={room} />}
      {PinnedMessages && <PinnedMessages client={client} room={room} onJump={(id) => void timeline.current?.jumpToEvent(id)} />}
      {threads.open && ThreadsView ? (
        <ThreadsView
          client={client}
          room={room}
          threadId={threads.threadId}
          onSelectThread={(threadId) => setThreads({ open: true, threadId })}
          onClose={() => setThreads({ open: false, threadId: null })}
        />
      ) : (
        <>
          <Timeline
            ref={timeline}
            client={client}
            room={room}
            myUserId={myUserId}
            items={items}
            snapshot={snapshot}
            actions={actions}
            canLoadOlder={messages.canLoadOlder}
            isLoadingOlder={messages.isLoadingOlder}
            isLoadingHistory={messages.isLoadingHistory}
            onLoadOlder={() => void model.loadOlder()}
            loadUntilEvent={(id) => model.loadUntilEvent(id)}
            emptyText={search.open && search.text.trim() !== '' ? t('chat.no_search_results') : t('chat.no_messages')}
          />
          <div className="vy-chat-area__bottom">
            {replyPreview && <ReplyPreview preview={replyPreview} onCancel={() => composerDrafts.getState().setReplyTarget(roomId, null)} />}
            {bannerKind && (
              <DecryptionBanner
                kind={bannerKind}
                onEnterKey={RecoveryKeyForm ? () => toggleForm('recoveryKey') : undefined}
                onDismiss={() => {
                  writeNoteDismissed(myUserId);
                  setNoteDismissed(true);
                }}
              />
            )}
            {inline.form === 'recoveryKey' && RecoveryKeyForm && (
              <RecoveryKeyForm
                client={client}
                room={room}
                onClose={closeForm}
                onRestored={() => {
                  setBackupKeyOnDevice(true);
                  restore.markRestoreDone();
                }}
              />
            )}
            {inline.form === 'emotion' && <EmotionForm onChoose={chooseEmotion} onClose={closeForm} />}
            {inline.form === 'poll' && PollForm && <PollForm client={client} room={room} onClose={closeForm} />}
            {edit.isEditing ? (
              <EditMessageBar
                key={draft.edit?.eventId}
                text={edit.editText}
                original={edit.editedEvent ? contentBody(eventContent(edit.editedEvent)) : ''}
                saving={edit.isSavingEdit}
                onChange={edit.setEditText}
                onSave={() => void edit.saveEdit()}
                onCancel={edit.cancelEdit}
              />
            ) : (
              <MessageInput
                ref={field}
                text={send.text}
                onTextChange={onTextChange}
                onSend={() => void onSend()}
                isSending={send.isSending}
                blockReason={send.sendBlockedReason}
                sendOnEnter={sendOnEnter}
                isEncrypted={facts.isEncrypted}
                onEnableEncryption={enableEncryption}
                narrow={narrow}
                emotionOpen={inline.form === 'emotion'}
                onToggleEmotion={() => toggleForm('emotion')}
                onToggleRecoveryKey={RecoveryKeyForm ? () => toggleForm('recoveryKey') : undefined}
                recoveryKeyUrgent={showsDecryptionErrors && !backupKeyOnDevice}
                onTogglePoll={PollForm ? () => toggleForm('poll') : undefined}
                onPasteFiles={uploadFiles ? (files) => uploadFiles(client, room, files) : undefined}
                onAttach={uploadFiles ? () => filePicker.current?.click() : undefined}
                securitySlot={facts.isDirect && DeviceStatus ? <DeviceStatus client={client} room={room} /> : undefined}
                client={client}
                room={room}
              />
            )}
          </div>
        </>
      )}
      {uploadFiles && (
        <input
          ref={filePicker}
          type="file"
          multiple
          hidden
          onChange={(e) => {
            const files = [...(e.target.files ?? [])];
            e.target.value = '';
            if (files.length > 0) uploadFiles(client, room, files);
          }}
        />
      )}
      <MessageContextMenu
        client={client}
        room={room}
        state={menu}
        edits={snapshot.editsMap}
        onClose={() => setMenu(null)}
        onReact={(emotion) => menu && void model.sendReaction(menu.eventId, emotion.emoji)}
        onReply={() => menuEvent && actions.reply(menuEvent)}
        onReplyInThread={ThreadsView ? (rootId) => setThreads({ open: true, threadId: rootId }) : undefined}
        onEdit={() => menuEvent && edit.startEdit(menuEvent)}
      />
      {reactionViewer && (
        <ReactionViewerModal
          client={client}
          room={room}
          reactions={snapshot.reactionMap.get(reactionViewer.eventId)}
          initialKey={reactionViewer.key}
          onClose={() => setReactionViewer(null)}
        />
      )}
    </section>
  );
}
