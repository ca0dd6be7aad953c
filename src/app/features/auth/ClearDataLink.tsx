import { useEffect, useState } from 'react';
import { useTranslation } from '../../shared/i18n';
import { LinkButton } from '../../shared/ui';
import { clearClientData } from './clearData';

/** Pause on "Cleared" so the user sees it before the page reloads. */
export const CLEARED_RELOAD_DELAY_MS = 800;

type Phase = 'idle' | 'confirm' | 'clearing' | 'done';

export function ClearDataLink() {
  const { t } = useTranslation();
  const [phase, setPhase] = useState<Phase>('idle');

  useEffect(() => {
    if (phase !== 'done') return;
    const timer = setTimeout(() => window.location.reload(), CLEARED_RELOAD_DELAY_MS);
    return () => clearTimeout(timer);
  }, [phase]);

  const clear = async () => {
    setPhase('clearing');
    try {
      await clearClientData();
    } finally {
      // Whatever could not be removed, a fresh page starts from what is left.
      setPhase('done');
    }
  };

  if (phase === 'idle') {
    return (
      <LinkButton tone="muted" onClick={() => setPhase('confirm')}>
        {t('auth.clear_data')}
      </LinkButton>
    );
  }
  if (phase === 'confirm') {
    return (
      <span className="auth-confirm" role="group" aria-label={t('auth.clear_data_confirm')}>
        <span>{t('auth.clear_data_confirm')}</span>
        <LinkButton tone="danger" onClick={() => void clear()} autoFocus>
          {t('auth.yes')}
        </LinkButton>
        <LinkButton tone="muted" onClick={() => setPhase('idle')}>
          {t('auth.no')}
        </LinkButton>
      </span>
    );
  }
  return <span role="status">{phase === 'clearing' ? t('auth.clearing') : t('auth.cleared')}</span>;
}
