// The incoming-call overlay: the caller, then "Decline", "Answer" (audio
// only) and "Video".
import { Phone, PhoneOff, Video } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { Button, Dialog } from '../../shared/ui';
import type { IncomingCallOverlayProps } from '../../system/veyrasys-core/providers';
import './calls.css';

export function IncomingCallOverlay({ call, onAnswer, onReject }: IncomingCallOverlayProps) {
  const { t } = useTranslation();
  return (
    <Dialog
      open
      role="alertdialog"
      title={call.remoteDisplayName || t('calls.incoming_call')}
      description={call.remoteUserId || t('calls.unknown_caller')}
      className="vy-incoming-call"
      actions={
        <>
          <Button variant="danger" before={<PhoneOff size={16} aria-hidden />} onClick={onReject}>
            {t('calls.decline')}
          </Button>
          <Button before={<Phone size={16} aria-hidden />} onClick={() => onAnswer(false)}>
            {t('calls.answer')}
          </Button>
          <Button variant="secondary" before={<Video size={16} aria-hidden />} onClick={() => onAnswer(true)}>
            {t('calls.answer_video')}
          </Button>
        </>
      }
    />
  );
}
