import { useState } from 'react';
import { useTranslation } from '../../../shared/i18n';
import { Button, Spinner, Text, TextField } from '../../../shared/ui';
import { StageCard, stageErrorText } from '../../uia';
import type { EmailStageState } from './useResetPassword';

export interface EmailStageDialogProps {
  stage: EmailStageState;
  resend: (email: string) => void;
  confirm: () => void;
  cancel: () => void;
}

/** The e-mail stage of a password reset: sending, failed, sent, or no address yet. */
export function EmailStageDialog({ stage, resend, confirm, cancel }: EmailStageDialogProps) {
  const { t } = useTranslation();
  const [email, setEmail] = useState(stage.email);
  const { request } = stage;

  if (request.status === 'running') {
    return (
      <div className="uia-stage__busy" role="status">
        <Spinner size="sm" />
        <span>{t('auth.sending_verification_email')}</span>
      </div>
    );
  }

  if (request.status === 'sent') {
    const error = stageErrorText({ errorCode: stage.authData.errcode, error: stage.authData.error });
    return (
      <StageCard
        title={t('auth.verification_sent_title')}
        onClose={cancel}
        onSubmit={confirm}
        actions={
          <>
            <Button variant="secondary" onClick={() => resend(stage.email)}>
              {t('auth.send_verification_email')}
            </Button>
            <Button type="submit" data-autofocus>
              {t('common.continue')}
            </Button>
          </>
        }
      >
        <Text as="p" tone="muted" style={{ margin: 0 }}>
          {t('auth.verification_sent_text', { email: stage.email })}
        </Text>
        {error && (
          <p className="uia-stage__error" role="alert">
            {error}
          </p>
        )}
      </StageCard>
    );
  }

  const noEmail = !stage.email;
  return (
    <StageCard
      title={noEmail ? t('auth.provide_email_title') : request.title || t('auth.verify_email')}
      onClose={cancel}
      onSubmit={() => resend(email)}
      actions={
        <>
          <Button variant="secondary" onClick={cancel}>
            {t('common.cancel')}
          </Button>
          <Button type="submit">{t('auth.send_verification_email')}</Button>
        </>
      }
    >
      <Text as="p" tone={noEmail ? 'muted' : 'danger'} style={{ margin: 0 }} role={noEmail ? undefined : 'alert'}>
        {noEmail ? t('auth.provide_email_text') : request.text}
      </Text>
      <TextField label={t('auth.email')} type="email" autoComplete="email" value={email} onChange={(e) => setEmail(e.target.value)} data-autofocus />
    </StageCard>
  );
}
