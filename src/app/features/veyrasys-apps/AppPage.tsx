// A store app's page: what it is, which permissions it asks for, and Open and
// Remove (installed) or Install (with the install dialog).
import { useState } from 'react';
import { ArrowLeft } from 'lucide-react';
import { useStore } from 'zustand';
import { useTranslation } from '../../shared/i18n';
import { Button, Icon, LinkButton } from '../../shared/ui';
import { capitalize, describePermission, installedAppsRegistry, type VeyraSysApp } from '../../system/veyrasys-core';
import { RiskDot, usePermissionText } from '../app-permissions';
import { uninstallApp } from './actions';
import { AppIcon } from './AppIcon';
import { InstallDialog } from './InstallDialog';

export interface AppPageProps {
  app: VeyraSysApp;
  onBack(): void;
  /** Opens the installed app in the app window. */
  onOpenApp(appId: string): void;
}

function PermissionChip({ id }: { id: string }) {
  const info = describePermission(id);
  const text = usePermissionText(info);
  return (
    <li className="vy-app-page__chip" title={text.description}>
      <RiskDot risk={info.risk} />
      {text.name}
    </li>
  );
}

export function AppPage({ app, onBack, onOpenApp }: AppPageProps) {
  const { t } = useTranslation();
  const installed = useStore(installedAppsRegistry, (s) => Object.prototype.hasOwnProperty.call(s.apps, app.id));
  const [busy, setBusy] = useState(false);
  const [installing, setInstalling] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const remove = async () => {
    setBusy(true);
    setError(null);
    try {
      if (await uninstallApp(app.id)) onBack();
      else setError(t('apps.uninstall_failed', { name: app.name }));
    } finally {
      setBusy(false);
    }
  };

  return (
    <article className="vy-app-page" aria-labelledby="vy-app-page-name">
      <LinkButton className="vy-app-page__back" onClick={onBack}>
        <Icon icon={ArrowLeft} size={16} />
        {t('apps.back')}
      </LinkButton>
      <header className="vy-app-page__head">
        <AppIcon src={app.icon} size={72} fallback="globe" />
        <div>
          <h2 id="vy-app-page-name">{app.name}</h2>
          <p className="vy-app-page__author">{app.author}</p>
        </div>
      </header>
      {app.description && <p className="vy-app-page__description">{app.description}</p>}
      <dl className="vy-app-page__facts">
        <div>
          <dt>{t('apps.version')}</dt>
          <dd>{app.version}</dd>
        </div>
        <div>
          <dt>{t('apps.category')}</dt>
          <dd>{capitalize(app.category)}</dd>
        </div>
      </dl>
      {app.permissions.length > 0 && (
        <section aria-labelledby="vy-app-page-permissions">
          <h3 id="vy-app-page-permissions" className="vy-app-page__subheading">
            {t('apps.permissions')}
          </h3>
          <ul className="vy-app-page__chips">
            {app.permissions.map((id) => (
              <PermissionChip key={id} id={id} />
            ))}
          </ul>
        </section>
      )}
      <div className="vy-app-page__actions">
        {busy ? (
          <Button loading disabled>
            {installed ? t('apps.remove') : t('apps.install')}
          </Button>
        ) : installed ? (
          <>
            <Button onClick={() => onOpenApp(app.id)}>{t('apps.open')}</Button>
            <Button variant="danger" onClick={() => void remove()}>
              {t('apps.remove')}
            </Button>
          </>
        ) : (
          <Button onClick={() => setInstalling(true)}>{t('apps.install')}</Button>
        )}
      </div>
      {error && (
        <p className="vy-app-page__error" role="alert">
          {error}
        </p>
      )}
      <InstallDialog app={installing ? app : null} onClose={() => setInstalling(false)} />
    </article>
  );
}
