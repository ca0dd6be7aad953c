// The voice recorder of the chat area's room. Another room, or the chat
// going away, discards a running recording and releases the microphone.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { MatrixClient, Room } from 'matrix-js-sdk';
import { sendVoiceMessage } from './sendVoice';
import { IDLE_VOICE_STATE, VoiceRecorder, browserVoiceEnv, type VoiceEnv, type VoiceRecordingState } from './voiceRecorder';

export interface VoiceMessage extends VoiceRecordingState {
  toggleRecording: () => void;
}

let envFactory: () => VoiceEnv = browserVoiceEnv;

/** Lets component tests stand in for the microphone. */
export function setVoiceEnvForTests(factory: (() => VoiceEnv) | null): void {
  envFactory = factory ?? browserVoiceEnv;
}

export function useVoiceMessage(client: MatrixClient | undefined, room: Room | undefined): VoiceMessage {
  const [state, setState] = useState<VoiceRecordingState>(IDLE_VOICE_STATE);
  const recorder = useRef<VoiceRecorder | null>(null);
  const roomId = room?.roomId;
  useEffect(() => {
    if (!client || !room) return;
    const own = new VoiceRecorder(envFactory(), (recording) => sendVoiceMessage(client, room, recording), setState);
    recorder.current = own;
    setState(IDLE_VOICE_STATE);
    return () => {
      own.discard();
      if (recorder.current === own) recorder.current = null;
    };
    // One recorder per room of this client.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [client, roomId]);
  const toggleRecording = useCallback(() => void recorder.current?.toggle(), []);
  return { ...state, toggleRecording };
}
