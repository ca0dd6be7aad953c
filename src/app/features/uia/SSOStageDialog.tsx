import { useEffect, useRef, useState } from 'react';
import { useTranslation } from '../../shared/i18n';
import { Button, Text } from '../../shared/ui';
import { ssoAuth, ssoFallbackUrl, stageErrorText } from './flows';
import type { StageDialogProps } from './PasswordStageDialog';
import { StageCard } from './StageCard';

export function SSOStageDialog({ stage, baseUrl, submit, cancel }: StageDialogProps & { baseUrl: string }) {
  const { t } = useTranslation();
  const [opened, setOpened] = useState(false);
  const popup = useRef<Window | null>(null);
  const error = stageErrorText(stage);
  const session = stage.session;

  useEffect(() => {
    if (!opened) return;
    const homeserverOrigin = new URL(baseUrl).origin;
    const onMessage = (event: MessageEvent) => {
      // Only the fallback page we opened may finish the stage.
      if (event.data !== 'authDone' || !popup.current || event.source !== popup.current || event.origin !== homeserverOrigin) return;
      popup.current.close();
      popup.current = null;
      void submit(ssoAuth(session)).catch(() => undefined);
    };
    window.addEventListener('message', onMessage);
    return () => window.removeEventListener('message', onMessage);
  }, [opened, baseUrl, session, submit]);

  const onContinue = () => {
    if (!opened) {
      popup.current = session ? window.open(ssoFallbackUrl(baseUrl, session), '_blank') : null;
      setOpened(true);
      return;
    }
    void submit(ssoAuth(session)).catch(() => undefined);
  };

  return (
    <StageCard
      title={t('auth.uia_sso_title')}
      onClose={cancel}
      onSubmit={onContinue}
      actions={<Button type="submit">{opened ? t('common.continue') : t('auth.uia_sso_continue')}</Button>}
    >
      <Text as="p" tone="muted" style={{ margin: 0 }}>
        {t('auth.uia_sso_text')}
      </Text>
      {error && (
        <p className="uia-stage__error" role="alert">
          {error}
        </p>
      )}
    </StageCard>
  );
}
