// Registration of the built-in call provider while a client runs: its
// record, its VoIP interface, the overlay and panel, the conference
// controller and the two header buttons; undone in reverse when the client
// goes away.
import { Phone, Video } from 'lucide-react';
import { CallEventHandlerEvent } from 'matrix-js-sdk/lib/webrtc/callEventHandler';
import type { MatrixCall } from 'matrix-js-sdk/lib/webrtc/call';
import type { MatrixClient } from 'matrix-js-sdk';
import type { StoreApi } from 'zustand/vanilla';
import { t } from '../../shared/i18n';
import { isEffectiveDMRoom } from '../../system/matrix';
import { providerStore, type ChatHeaderAction, type ProviderStore } from '../../system/veyrasys-core/providers';
import { initGroupCallController, startOrJoinConference } from '../conference';
import { ActiveCallPanel } from './ActiveCallPanel';
import { IncomingCallOverlay } from './IncomingCallOverlay';
import { VOIP_PROVIDER_ID } from './rules';
import { createVoipProvider, type VoipProvider } from './voipProvider';

export interface CallProviderOptions {
  store?: StoreApi<ProviderStore>;
  now?: () => number;
}

let current: VoipProvider | null = null;

/** The running provider (diagnostics and tests). */
export function runningVoipProvider(): VoipProvider | null {
  return current;
}

export function registerCallProvider(client: MatrixClient, options: CallProviderOptions = {}): () => void {
  if (!client.supportsVoip()) return () => undefined;
  const store = options.store ?? providerStore;
  const s = store.getState();
  const provider = createVoipProvider(client, { store, now: options.now });
  current = provider;

  s.registerProvider({
    appId: VOIP_PROVIDER_ID,
    name: 'System VoIP',
    version: '1.0.0',
    isActive: true,
    extensionPoints: ['chat_header_actions', 'incoming_call_overlay', 'active_call_panel'],
    registeredAt: Date.now(),
  });
  s.registerVoIPProvider(VOIP_PROVIDER_ID, provider.api);
  s.registerIncomingCallOverlay(IncomingCallOverlay);
  s.registerActiveCallPanel(ActiveCallPanel);
  const stopConferences = initGroupCallController(client);

  const place = (roomId: string, isVideo: boolean) => {
    const room = client.getRoom(roomId);
    // Group rooms get a conference; failures of the header buttons are only logged.
    if (room && !isEffectiveDMRoom(room)) {
      void startOrJoinConference(roomId, isVideo).catch((error) => console.error('[Calls] Failed to start or join conference:', error));
      return;
    }
    void provider.api.startCall(roomId, isVideo).catch((error) => console.error('[Calls] Failed to start call:', error));
  };
  const actions = (): ChatHeaderAction[] => [
    { id: `${VOIP_PROVIDER_ID}:voice`, label: t('calls.start_voice'), icon: Phone, priority: 100, onClick: (roomId) => place(roomId, false) },
    { id: `${VOIP_PROVIDER_ID}:video`, label: t('calls.start_video'), icon: Video, priority: 99, onClick: (roomId) => place(roomId, true) },
  ];
  s.registerChatHeaderActions(VOIP_PROVIDER_ID, actions);

  const onIncoming = (call: MatrixCall) => provider.onIncomingCall(call);
  client.on(CallEventHandlerEvent.Incoming, onIncoming);

  return () => {
    client.removeListener(CallEventHandlerEvent.Incoming, onIncoming);
    const st = store.getState();
    st.unregisterChatHeaderActions(VOIP_PROVIDER_ID);
    stopConferences();
    st.registerActiveCallPanel(null);
    st.registerIncomingCallOverlay(null);
    st.unregisterVoIPProvider(VOIP_PROVIDER_ID);
    st.unregisterProvider(VOIP_PROVIDER_ID);
    provider.dispose();
    if (current === provider) current = null;
  };
}
