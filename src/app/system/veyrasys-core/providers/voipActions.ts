// The call actions the call slots use, on top of the active VoIP provider.
import type { StoreApi } from 'zustand/vanilla';
import { providerStore, type ProviderStore } from './providerStore';

export const NO_VOIP_PROVIDER = 'No VoIP provider';

export interface VoIPActions {
  readonly isAvailable: boolean;
  startCall(roomId: string, isVideo: boolean): Promise<string>;
  answerCall(callId: string, withVideo: boolean): Promise<void>;
  rejectCall(callId: string): Promise<void>;
  endCall(callId: string): Promise<void>;
  toggleMute(callId: string): Promise<boolean>;
  toggleVideo(callId: string): Promise<boolean>;
  toggleScreenshare(callId: string): Promise<boolean>;
}

export function getVoIPActions(store: StoreApi<ProviderStore> = providerStore): VoIPActions {
  const api = () => {
    const current = store.getState().voipAPI;
    if (!current) throw new Error(NO_VOIP_PROVIDER);
    return current;
  };
  return {
    get isAvailable() {
      return store.getState().voipAPI !== null;
    },
    startCall: async (roomId, isVideo) => api().startCall(roomId, isVideo),
    answerCall: async (callId, withVideo) => {
      await api().answerCall(callId, withVideo);
      store.getState().setIncomingCall(null);
    },
    rejectCall: async (callId) => {
      await api().endCall(callId);
      store.getState().setIncomingCall(null);
    },
    endCall: async (callId) => {
      await api().endCall(callId);
      store.getState().setActiveCall(null);
    },
    toggleMute: async (callId) => api().toggleMute(callId),
    toggleVideo: async (callId) => api().toggleVideo(callId),
    toggleScreenshare: async (callId) => api().toggleScreenshare(callId),
  };
}
