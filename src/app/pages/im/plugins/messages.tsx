// Registrations of the message features (threads, message actions, pins, polls, jump to date).
import { DeleteAllResumer } from '../../../features/delete-all';
import { JumpToDateForm } from '../../../features/jump-to-date';
import { PinnedMessages } from '../../../features/pins';
import { PollForm } from '../../../features/polls';
import { ThreadsView } from '../../../features/threads';
import { registerChatAreaSlots } from '../../../widgets/chat-area';
import { registerMessengerOverlay } from '../extensions';

registerChatAreaSlots({ ThreadsView, PinnedMessages, JumpToDateForm, PollForm });

// Deletions a previous page left unfinished carry on while the messenger is open.
registerMessengerOverlay('delete-all-resume', ({ client }) => <DeleteAllResumer client={client} />);
