// Registrations of the message features (threads, message actions, pins, polls, jump to date).
// They are drawn inside the chat area only, and load with it.
import { useMemo } from 'react';
import { DELETE_ALL_RECORD_PREFIX } from '../../../features/delete-all/recordKey';
import { registerChatAreaSlots, type ChatAreaSlots } from '../../../widgets/chat-area/slots';
import { registerMessengerOverlay, type MessengerPlaceProps } from '../extensions';
import { lazyPlace } from '../lazyPlace';

type Slot<K extends keyof ChatAreaSlots> = NonNullable<ChatAreaSlots[K]>;

registerChatAreaSlots({
  ThreadsView: lazyPlace(() => import('../../../features/threads').then((m) => m.ThreadsView as Slot<'ThreadsView'>)),
  PinnedMessages: lazyPlace(() => import('../../../features/pins').then((m) => m.PinnedMessages as Slot<'PinnedMessages'>)),
  JumpToDateForm: lazyPlace(() => import('../../../features/jump-to-date').then((m) => m.JumpToDateForm as Slot<'JumpToDateForm'>)),
  PollForm: lazyPlace(() => import('../../../features/polls').then((m) => m.PollForm as Slot<'PollForm'>)),
});

const DeleteAllResumer = lazyPlace(() => import('../../../features/delete-all').then((m) => m.DeleteAllResumer));

/**
 * Deletions a previous page left unfinished carry on while the messenger is
 * open; their code loads only when such a record was left behind.
 */
function DeleteAllResume({ client }: MessengerPlaceProps) {
  const left = useMemo(() => {
    const userId = client.getUserId();
    return !!userId && globalThis.localStorage?.getItem(DELETE_ALL_RECORD_PREFIX + userId) != null;
  }, [client]);
  return left ? <DeleteAllResumer client={client} /> : null;
}

registerMessengerOverlay('delete-all-resume', DeleteAllResume);
