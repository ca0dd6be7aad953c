import { Globe, Lock, MonitorSmartphone } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { Button, Dialog, Logo, TextLink } from '../../shared/ui';
import { aboutFacts, isProductAddress } from './about';
import { useAuthServer } from './AuthServerContext';

export function AboutDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const { t } = useTranslation();
  const { serverName, baseUrl } = useAuthServer();
  if (!open) return null;
  const facts = aboutFacts();
  const sameWindow = isProductAddress(baseUrl);
  return (
    <Dialog
      open
      onClose={onClose}
      title={t('auth.about_title')}
      description={t('auth.tagline')}
      media={<Logo size={48} />}
      actions={
        <Button variant="secondary" onClick={onClose} data-autofocus>
          {t('common.close')}
        </Button>
      }
    >
      <p className="auth-about__version">
        {t('auth.version', { version: facts.webVersion })}
        {facts.nativeRelease && (
          <>
            <br />
            {facts.nativeRelease}
          </>
        )}
      </p>
      <p style={{ margin: 0 }}>{t('auth.about_description')}</p>
      <ul className="auth-about__items">
        <li className="auth-about__item">
          <MonitorSmartphone size={18} aria-hidden="true" />
          <div>
            {facts.nativePlatform ? (
              <>
                <strong>{t('auth.about_native_title', { platform: facts.nativePlatform })}</strong>
                {t('auth.about_native_text', { platform: facts.nativePlatform })}
              </>
            ) : (
              <>
                <strong>{t('auth.about_web_title')}</strong>
                {t('auth.about_web_text', { server: serverName })}
              </>
            )}
          </div>
        </li>
        <li className="auth-about__item">
          <Lock size={18} aria-hidden="true" />
          <div>
            <strong>{t('auth.about_e2ee_title')}</strong>
            {t('auth.about_e2ee_text')}
          </div>
        </li>
        <li className="auth-about__item">
          <Globe size={18} aria-hidden="true" />
          <div>
            <strong>{t('auth.about_matrix_title')}</strong>
            {t('auth.about_matrix_text')}
          </div>
        </li>
      </ul>
      <TextLink href={baseUrl} external={!sameWindow}>
        {t('auth.about_learn_more', { server: serverName })}
      </TextLink>
    </Dialog>
  );
}
