// The store: the four catalogue queries together, the header with the search
// field, the "Apps" and "WebApps" tabs, and the app or web-app page.
import { useEffect, useState } from 'react';
import { Search } from 'lucide-react';
import { useStore } from 'zustand';
import { useTranslation } from '../../shared/i18n';
import { Button, Icon, Input, SegmentedControl, Spinner } from '../../shared/ui';
import { installedAppsRegistry, type VeyraSysApp, type WebAppInfo } from '../../system/veyrasys-core';
import { AppPage, StoreAppsTab, appsSection, useAppsSection, useCatalogue, useCategories, useCommunityWebApps, useRecommended } from '../../features/veyrasys-apps';
import { StoreWebAppsTab, WebAppPage } from '../../features/web-apps';

type StoreTab = 'apps' | 'webapps';
type OpenPage = { kind: 'app'; app: VeyraSysApp } | { kind: 'webapp'; webapp: WebAppInfo } | null;

export function openInstalledApp(appId: string): void {
  appsSection.getState().setActiveTab('myapps');
  appsSection.getState().selectApp(appId);
}

export function StoreScreen() {
  const { t } = useTranslation();
  const catalogue = useCatalogue();
  const categories = useCategories();
  const recommended = useRecommended();
  const webapps = useCommunityWebApps();
  const installed = useStore(installedAppsRegistry, (s) => s.apps);
  const category = useAppsSection((s) => s.selectedCategory);
  const [search, setSearch] = useState('');
  const [tab, setTab] = useState<StoreTab>('apps');
  const [page, setPage] = useState<OpenPage>(null);

  // A category chosen in the sidebar leaves an open page.
  useEffect(() => setPage(null), [category]);

  const queries = [catalogue, categories, recommended, webapps];
  const pending = queries.some((q) => q.isPending);
  const failed = queries.some((q) => q.isError);
  const communityCount = webapps.data?.length ?? 0;

  let body;
  if (pending) {
    body = (
      <div className="vy-store__state" role="status">
        <Spinner />
        <span>{t('apps.loading')}</span>
      </div>
    );
  } else if (failed) {
    body = (
      <div className="vy-store__state" role="alert">
        <span>{t('apps.failed_to_load')}</span>
        <Button variant="secondary" onClick={() => queries.forEach((q) => void q.refetch())}>
          {t('apps.retry')}
        </Button>
      </div>
    );
  } else if (page?.kind === 'app') {
    return (
      <section className="vy-store" aria-label={t('apps.veyra_web_store')} data-testid="store-screen">
        <AppPage app={page.app} onBack={() => setPage(null)} onOpenApp={openInstalledApp} />
      </section>
    );
  } else if (page?.kind === 'webapp') {
    return (
      <section className="vy-store" aria-label={t('apps.veyra_web_store')} data-testid="store-screen">
        <WebAppPage webapp={page.webapp} onBack={() => setPage(null)} />
      </section>
    );
  } else if (tab === 'apps') {
    body = (
      <StoreAppsTab
        catalogue={catalogue.data!}
        recommended={recommended.data!}
        categories={categories.data!}
        installed={installed}
        search={search}
        category={category}
        onSelectCategory={(id) => appsSection.getState().selectCategory(id)}
        onOpen={(app) => setPage({ kind: 'app', app })}
      />
    );
  } else {
    body = <StoreWebAppsTab webapps={webapps.data!} onOpen={(webapp) => setPage({ kind: 'webapp', webapp })} />;
  }

  const subtitle =
    tab === 'apps'
      ? catalogue.data && t('apps.apps_available', { count: catalogue.data.length })
      : webapps.data && t('webapps.community_count', { count: communityCount });

  return (
    <section className="vy-store" aria-labelledby="vy-store-title" data-testid="store-screen">
      <header className="vy-store__header">
        <div>
          <h2 id="vy-store-title" className="vy-store__title">
            {t('apps.veyra_web_store')}
          </h2>
          {subtitle && <p className="vy-store__subtitle">{subtitle}</p>}
        </div>
        {tab === 'apps' && (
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
        )}
      </header>
      <div className="vy-store__tabs">
        <SegmentedControl
          legend={t('apps.store_tabs')}
          hideLegend
          value={tab}
          options={[
            { value: 'apps', label: t('apps.store_tab_apps') },
            {
              value: 'webapps',
              label: (
                <>
                  {t('apps.store_tab_webapps')}
                  {communityCount > 0 && <span className="vy-store__tab-badge">{communityCount}</span>}
                </>
              ),
            },
          ]}
          onChange={setTab}
        />
      </div>
      {body}
    </section>
  );
}
