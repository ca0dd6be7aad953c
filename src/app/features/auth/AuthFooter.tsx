import { lazy, Suspense, useState } from 'react';
import { useTranslation } from '../../shared/i18n';
import { getDisplayedAppVersion } from '../../shared/platform';
import { LinkButton } from '../../shared/ui';

// Opened rarely: its code loads on first use.
const AboutDialog = lazy(() => import('./AboutDialog').then((m) => ({ default: m.AboutDialog })));

export function AuthFooter() {
  const { t } = useTranslation();
  const [aboutOpen, setAboutOpen] = useState(false);
  return (
    <footer className="auth-footer">
      <LinkButton tone="muted" onClick={() => setAboutOpen(true)}>
        {t('auth.about')}
      </LinkButton>
      <span className="auth-footer__dot" aria-hidden="true" />
      <span>{t('auth.version', { version: getDisplayedAppVersion() })}</span>
      {aboutOpen && (
        <Suspense fallback={null}>
          <AboutDialog open onClose={() => setAboutOpen(false)} />
        </Suspense>
      )}
    </footer>
  );
}
