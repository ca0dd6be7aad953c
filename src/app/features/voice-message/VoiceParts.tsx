// The composer's parts of voice recording: the record/stop button, the strip
// that replaces the text field while recording, and the last error.
import { CircleStop, Mic } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { IconButton, Notice, cx } from '../../shared/ui';
import { VOICE_ERROR_TEXT_KEYS, formatElapsed, type VoiceRecordingError } from './rules';

export interface VoiceRecordButtonProps {
  isRecording: boolean;
  isStarting: boolean;
  disabled: boolean;
  onToggle: () => void;
}

export function VoiceRecordButton({ isRecording, isStarting, disabled, onToggle }: VoiceRecordButtonProps) {
  const { t } = useTranslation();
  return (
    <IconButton
      icon={isRecording ? CircleStop : Mic}
      variant={isRecording ? 'primary' : 'ghost'}
      label={isRecording ? t('media.voice_stop_and_send') : t('media.voice_record')}
      className={cx('vy-composer__send', 'vy-voice-button', isRecording && 'vy-voice-button--recording')}
      disabled={(disabled && !isRecording) || isStarting}
      aria-pressed={isRecording}
      onClick={onToggle}
    />
  );
}

export function RecordingStrip({ elapsed }: { elapsed: number }) {
  const { t } = useTranslation();
  return (
    <div className="vy-recording-strip" role="status" data-testid="recording-strip">
      <span className="vy-recording-strip__dot" aria-hidden />
      <span className="vy-recording-strip__time" data-testid="recording-elapsed">
        {formatElapsed(elapsed)}
      </span>
      <span className="vy-recording-strip__hint">{t('media.voice_recording_hint')}</span>
    </div>
  );
}

export function VoiceErrorNotice({ error }: { error: VoiceRecordingError | null }) {
  const { t } = useTranslation();
  if (!error) return null;
  return (
    <Notice tone="danger" className="vy-voice-error">
      {t(VOICE_ERROR_TEXT_KEYS[error])}
    </Notice>
  );
}
