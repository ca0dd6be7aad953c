import { ExternalLink } from 'lucide-react';
import { ENDPOINTS } from '../../shared/config/endpoints';
import { PRODUCT_NAME } from '../../shared/config/build';
import { useTranslation } from '../../shared/i18n';
import { getNativeReleaseLabel, getWebInterfaceVersion } from '../../shared/platform';
import { Icon, Logo } from '../../shared/ui';
import { SettingsGroup } from './SettingSwitch';

const PRIVACY_STATEMENTS = ['e2ee', 'no_logging', 'zero_knowledge', 'no_tracking'] as const;

/** The links of the "Ecosystem" and "Developer" groups; the origins are deployment settings. */
export function aboutLinks(endpoints: Pick<typeof ENDPOINTS, 'CLIENT_URL' | 'HUB_URL' | 'DEVELOPER_URL'> = ENDPOINTS) {
  return {
    ecosystem: [
      { key: 'link_home', url: endpoints.CLIENT_URL },
      { key: 'link_server', url: endpoints.HUB_URL },
      { key: 'link_clients', url: `${endpoints.CLIENT_URL}/download` },
    ],
    developer: { key: 'link_developer', url: endpoints.DEVELOPER_URL },
  };
}

function OutsideLink({ url, label }: { url: string; label: string }) {
  return (
    <a className="vy-about-link" href={url} target="_blank" rel="noopener noreferrer">
      <span>{label}</span>
      <Icon icon={ExternalLink} size={16} />
    </a>
  );
}

export function AboutPage() {
  const { t } = useTranslation();
  const release = getNativeReleaseLabel();
  const links = aboutLinks();
  return (
    <div className="vy-about">
      <div className="vy-about__product">
        <Logo size={72} label={t('settings.product_seal')} />
        <h2 className="vy-about__name">{PRODUCT_NAME}</h2>
        <p className="vy-about__version">v{getWebInterfaceVersion()}</p>
        {release && <p className="vy-about__release">{release}</p>}
        <p className="vy-about__tagline">{t('settings.tagline')}</p>
      </div>
      <details className="vy-about__group" open>
        <summary>{t('settings.privacy_group')}</summary>
        <ul className="vy-about__statements">
          {PRIVACY_STATEMENTS.map((id) => (
            <li key={id}>
              <strong>{t(`settings.privacy_${id}`)}</strong>
              <span>{t(`settings.privacy_${id}_text`)}</span>
            </li>
          ))}
        </ul>
      </details>
      <SettingsGroup title={t('settings.ecosystem')} id="vy-about-ecosystem">
        {links.ecosystem.map((link) => (
          <OutsideLink key={link.key} url={link.url} label={t(`settings.${link.key}`)} />
        ))}
      </SettingsGroup>
      <SettingsGroup title={t('settings.developer')} id="vy-about-developer">
        <OutsideLink url={links.developer.url} label={t(`settings.${links.developer.key}`)} />
      </SettingsGroup>
    </div>
  );
}
