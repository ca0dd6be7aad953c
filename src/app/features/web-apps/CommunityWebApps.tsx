// The store's community web apps: the grid of its web-apps tab and a web
// app's page. The privacy promise is shown only where it holds: installed
// community web apps are opened through the gateway's page proxy.
import { useState } from 'react';
import { ArrowLeft, Check, ShieldCheck } from 'lucide-react';
import { useStore } from 'zustand';
import { useTranslation } from '../../shared/i18n';
import { Button, Icon, LinkButton } from '../../shared/ui';
import { installedWebAppsRegistry, openWebApps, type WebAppInfo } from '../../system/veyrasys-core';
import { AppIcon } from '../veyrasys-apps';
import { currentFrameEnv } from './actions';
import { gatewayFrameOrigin, isWebAddress, ownerName, webAppHost } from './rules';

/** Whether installed web apps will really load through the gateway here. */
export function opensThroughGateway(): boolean {
  return gatewayFrameOrigin(currentFrameEnv()) !== null;
}

function PrivacyBox({ text }: { text: string }) {
  const { t } = useTranslation();
  return (
    <div className="vy-privacy-box" role="note">
      <Icon icon={ShieldCheck} size={20} />
      <div>
        <p className="vy-privacy-box__title">{t('webapps.privacy_protected')}</p>
        <p>{text}</p>
      </div>
    </div>
  );
}

export interface StoreWebAppsTabProps {
  webapps: readonly WebAppInfo[];
  onOpen(webapp: WebAppInfo): void;
}

export function StoreWebAppsTab({ webapps, onOpen }: StoreWebAppsTabProps) {
  const { t } = useTranslation();
  const installed = useStore(installedWebAppsRegistry, (s) => s.webapps);
  if (webapps.length === 0) {
    return (
      <div className="vy-store__state">
        <p className="vy-apps-list__empty-title">{t('webapps.no_community')}</p>
        <p>{t('webapps.create_hint')}</p>
      </div>
    );
  }
  return (
    <>
      {opensThroughGateway() && <PrivacyBox text={t('webapps.privacy_text')} />}
      <ul className="vy-store__grid vy-store__grid--dense" aria-label={t('webapps.community')}>
        {webapps.map((w) => (
          <li key={w.webapp_id} data-webapp-id={w.webapp_id}>
            <button type="button" className="vy-store-card" onClick={() => onOpen(w)}>
              <AppIcon src={isWebAddress(w.icon_url) ? w.icon_url : null} size={36} fallback="globe" />
              <span className="vy-store-card__text">
                <span className="vy-store-card__name">
                  {w.name}
                  {Object.prototype.hasOwnProperty.call(installed, w.webapp_id) && <Icon icon={Check} size={14} className="vy-store__installed" label={t('apps.installed')} />}
                </span>
                <span className="vy-store-card__author">{ownerName(w.owner_user_id)}</span>
              </span>
            </button>
          </li>
        ))}
      </ul>
    </>
  );
}

export interface WebAppPageProps {
  webapp: WebAppInfo;
  onBack(): void;
}

export function WebAppPage({ webapp, onBack }: WebAppPageProps) {
  const { t } = useTranslation();
  const installed = useStore(installedWebAppsRegistry, (s) => Object.prototype.hasOwnProperty.call(s.webapps, webapp.webapp_id));
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const run = async (work: () => Promise<void>, wantInstalled: boolean, failure: string) => {
    setBusy(true);
    setError(null);
    try {
      await work();
      if (installedWebAppsRegistry.getState().isInstalled(webapp.webapp_id) !== wantInstalled) setError(failure);
    } finally {
      setBusy(false);
    }
  };
  const install = () =>
    run(
      () =>
        installedWebAppsRegistry.getState().installWebApp({
          id: String(webapp.id),
          webapp_id: webapp.webapp_id,
          name: webapp.name,
          description: webapp.description,
          url: webapp.url,
          icon_url: isWebAddress(webapp.icon_url) ? webapp.icon_url : null,
        }),
      true,
      t('webapps.install_failed', { name: webapp.name }),
    );
  const remove = () =>
    run(
      async () => {
        await installedWebAppsRegistry.getState().uninstallWebApp(webapp.webapp_id);
        if (!installedWebAppsRegistry.getState().isInstalled(webapp.webapp_id)) openWebApps.getState().closeWebApp(webapp.webapp_id);
      },
      false,
      t('webapps.remove_failed', { name: webapp.name }),
    );

  return (
    <article className="vy-app-page" aria-labelledby="vy-webapp-page-name">
      <LinkButton className="vy-app-page__back" onClick={onBack}>
        <Icon icon={ArrowLeft} size={16} />
        {t('apps.back')}
      </LinkButton>
      <header className="vy-app-page__head">
        <AppIcon src={isWebAddress(webapp.icon_url) ? webapp.icon_url : null} size={72} fallback="globe" />
        <div>
          <h2 id="vy-webapp-page-name">{webapp.name}</h2>
          <p className="vy-app-page__author">{ownerName(webapp.owner_user_id)}</p>
        </div>
      </header>
      {webapp.description && <p className="vy-app-page__description">{webapp.description}</p>}
      <dl className="vy-app-page__facts">
        <div>
          <dt>{t('webapps.website')}</dt>
          <dd>{webAppHost(webapp.url) ?? webapp.url}</dd>
        </div>
        <div>
          <dt>{t('webapps.type')}</dt>
          <dd>{t('webapps.webapp')}</dd>
        </div>
      </dl>
      {opensThroughGateway() && <PrivacyBox text={t('webapps.privacy_text_page')} />}
      <div className="vy-app-page__actions">
        {busy ? (
          <Button loading disabled>
            {installed ? t('webapps.remove') : t('apps.install')}
          </Button>
        ) : installed ? (
          <Button variant="danger" onClick={() => void remove()}>
            {t('webapps.remove')}
          </Button>
        ) : (
          <Button onClick={() => void install()}>{t('apps.install')}</Button>
        )}
      </div>
      {error && (
        <p className="vy-app-page__error" role="alert">
          {error}
        </p>
      )}
    </article>
  );
}
