import { Globe, ShieldCheck } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { Icon } from '../../shared/ui';

/** The card that opens the anonymous browser, at the top of the Apps section's "My" tab. */
export function BrowserLauncher({ onOpen }: { onOpen(): void }) {
  const { t } = useTranslation();
  return (
    <button type="button" className="vy-browser-launcher" onClick={onOpen} data-testid="browser-launcher">
      <span className="vy-browser-launcher__icon" aria-hidden="true">
        <Icon icon={ShieldCheck} size={18} />
        <Icon icon={Globe} size={18} />
      </span>
      <span className="vy-browser-launcher__text">
        <span className="vy-browser-launcher__title">{t('anon_browser.title')}</span>
        <span className="vy-browser-launcher__subtitle">{t('anon_browser.launcher_subtitle')}</span>
      </span>
    </button>
  );
}
