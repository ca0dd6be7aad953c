// Registrations of the calls features: the call buttons of the chat header,
// the conference banner above the timeline, the call slots (incoming call,
// active call, conference) over the messenger, and the invite form that the
// conference's "Add participants" shows.
import { registerChatAreaSlots } from '../../../widgets/chat-area/slots';
import { CallHeaderActions, CallSlots } from '../../../features/calls';
import { ConferenceBanner, registerConferenceInviteForm } from '../../../features/conference';
import { useMatrixClient } from '../../../system/client/lifecycle/clientContext';
import { registerMessengerOverlay } from '../extensions';
import { lazyPlace } from '../lazyPlace';

const InviteUserPanel = lazyPlace(() => import('../../../features/invite-user').then((m) => m.InviteUserPanel));

registerChatAreaSlots({ HeaderActions: CallHeaderActions, ConferenceBanner });
registerMessengerOverlay('calls', ({ client }) => <CallSlots client={client} />);
registerConferenceInviteForm(function ConferenceInviteForm({ roomId, onCancel }) {
  const client = useMatrixClient();
  return <InviteUserPanel client={client} roomId={roomId} onClose={onCancel} />;
});
