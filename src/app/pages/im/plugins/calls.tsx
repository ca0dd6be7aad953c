// Registrations of the calls features: the call buttons of the chat header,
// the conference banner above the timeline, and the call slots (incoming
// call, active call, conference) over the messenger.
import { registerChatAreaSlots } from '../../../widgets/chat-area/slots';
import { CallHeaderActions, CallSlots } from '../../../features/calls';
import { ConferenceBanner } from '../../../features/conference';
import { registerMessengerOverlay } from '../extensions';

registerChatAreaSlots({ HeaderActions: CallHeaderActions, ConferenceBanner });
registerMessengerOverlay('calls', ({ client }) => <CallSlots client={client} />);
