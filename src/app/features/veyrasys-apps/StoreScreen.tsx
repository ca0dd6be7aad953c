// The store: every app of the catalogue (of the chosen category), a search
// over name, description and author, and install or open per app.
import { useMemo, useState } from 'react';
import { Check, Search } from 'lucide-react';
import { useStore } from 'zustand';
import { useTranslation } from '../../shared/i18n';
import { Button, Icon, Input, Spinner } from '../../shared/ui';
import { installedAppsRegistry, type VeyraSysApp } from '../../system/veyrasys-core';
import { AppIcon } from './AppIcon';
import { InstallDialog } from './InstallDialog';
import { filterCatalogue } from './rules';
import { useCatalogue } from './useCatalogue';

export interface StoreScreenProps {
  category: string | null;
  onOpen(appId: string): void;
}

export function StoreScreen({ category, onOpen }: StoreScreenProps) {
  const { t } = useTranslation();
  const catalogue = useCatalogue();
  const installed = useStore(installedAppsRegistry, (s) => s.apps);
  const [search, setSearch] = useState('');
  const [installing, setInstalling] = useState<VeyraSysApp | null>(null);
  const apps = useMemo(() => filterCatalogue(catalogue.data ?? [], search, category), [catalogue.data, search, category]);

  let body;
  if (catalogue.isPending) {
    body = (
      <div className="vy-store__state" role="status">
        <Spinner />
        <span>{t('apps.loading')}</span>
      </div>
    );
  } else if (catalogue.isError) {
    body = (
      <div className="vy-store__state" role="alert">
        <span>{t('apps.failed_to_load')}</span>
        <Button variant="secondary" onClick={() => void catalogue.refetch()}>
          {t('apps.retry')}
        </Button>
      </div>
    );
  } else if (apps.length === 0) {
    body = <p className="vy-store__state">{t('apps.no_apps_found')}</p>;
  } else {
    body = (
      <ul className="vy-store__grid" aria-label={t('apps.catalogue')}>
        {apps.map((app) => {
          const isInstalled = Object.prototype.hasOwnProperty.call(installed, app.id);
          return (
            <li key={app.id} className="vy-store__card" data-app-id={app.id}>
              <AppIcon src={app.icon} size={48} />
              <div className="vy-store__card-text">
                <span className="vy-store__card-name">
                  {app.name}
                  {isInstalled && <Icon icon={Check} size={14} className="vy-store__installed" aria-label={t('apps.installed')} />}
                </span>
                <span className="vy-store__card-author">{app.author}</span>
                <span className="vy-store__card-description">{app.description}</span>
              </div>
              {isInstalled ? (
                <Button size="sm" variant="secondary" onClick={() => onOpen(app.id)} aria-label={`${t('apps.open')} ${app.name}`}>
                  {t('apps.open')}
                </Button>
              ) : (
                <Button size="sm" onClick={() => setInstalling(app)} aria-label={`${t('apps.install')} ${app.name}`}>
                  {t('apps.install')}
                </Button>
              )}
            </li>
          );
        })}
      </ul>
    );
  }

  return (
    <section className="vy-store" aria-labelledby="vy-store-title">
      <header className="vy-store__header">
        <div>
          <h2 id="vy-store-title" className="vy-store__title">
            {t('apps.veyra_web_store')}
          </h2>
          {catalogue.data && <p className="vy-store__subtitle">{t('apps.apps_available', { count: catalogue.data.length })}</p>}
        </div>
        <Input
          type="search"
          size="md"
          className="vy-store__search"
          value={search}
          placeholder={t('apps.search_apps')}
          aria-label={t('apps.search_apps')}
          leading={<Icon icon={Search} size={16} />}
          onChange={(e) => setSearch(e.target.value)}
        />
      </header>
      {body}
      <InstallDialog app={installing} onClose={() => setInstalling(null)} />
    </section>
  );
}
