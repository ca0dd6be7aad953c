// Voice messages: recording from the microphone, and sending the recording
// with its length and waveform.
import './voice.css';

export {
  DEFAULT_RECORDING_TYPE,
  RECORDING_TYPES,
  VOICE_ERROR_TEXT_KEYS,
  WAVEFORM_SAMPLES,
  buildWaveform,
  classifyMicrophoneError,
  effectiveRecordingType,
  formatElapsed,
  pickRecordingType,
  voiceDurationMs,
  voiceFileExtension,
  voiceFileName,
  type VoiceRecordingError,
} from './rules';
export { IDLE_VOICE_STATE, VoiceRecorder, browserVoiceEnv, type FinishedRecording, type LevelMeter, type RecorderLike, type VoiceEnv, type VoiceRecordingState } from './voiceRecorder';
export { sendVoiceMessage } from './sendVoice';
export { setVoiceEnvForTests, useVoiceMessage, type VoiceMessage } from './useVoiceMessage';
export { RecordingStrip, VoiceErrorNotice, VoiceRecordButton, type VoiceRecordButtonProps } from './VoiceParts';
