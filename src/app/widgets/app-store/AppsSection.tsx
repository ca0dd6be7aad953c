// The Apps section of the messenger: its sidebar (installed apps, or the
// store's categories) and its main panel (the open app, the store, or a
// placeholder).
import { useStore } from 'zustand';
import { LayoutGrid } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { Icon, SegmentedControl, Spinner } from '../../shared/ui';
import { installedAppsRegistry } from '../../system/veyrasys-core';
import { VeyraSysAppRunner } from '../../features/app-runtime';
import { InstalledAppsList, StoreScreen, appsSection, useAppsSection, useCategories, type AppsTab } from '../../features/veyrasys-apps';

/** The sidebar's title and subtitle for the active tab. */
export function useAppsSidebarHeading(): { title: string; subtitle: string } {
  const { t } = useTranslation();
  const tab = useAppsSection((s) => s.activeTab);
  const count = useStore(installedAppsRegistry, (s) => Object.keys(s.apps).length);
  return tab === 'store'
    ? { title: t('apps.app_store'), subtitle: t('apps.browse_apps') }
    : { title: t('apps.my_apps'), subtitle: t('apps.installed_count', { count }) };
}

function CategoryMenu() {
  const { t } = useTranslation();
  const categories = useCategories();
  const selected = useAppsSection((s) => s.selectedCategory);
  if (categories.isPending) return <Spinner size="sm" label={t('apps.loading')} />;
  if (categories.isError) return <p className="vy-apps-list__empty">{t('apps.failed_to_load')}</p>;
  const total = categories.data.reduce((sum, c) => sum + c.count, 0);
  const entries = [{ id: null as string | null, name: t('appstore.veyra_web_apps'), count: total }, ...categories.data];
  return (
    <ul className="vy-apps-categories" aria-label={t('apps.categories')}>
      {entries.map((entry) => (
        <li key={entry.id ?? 'all'}>
          <button type="button" aria-current={entry.id === selected ? 'true' : undefined} onClick={() => appsSection.getState().selectCategory(entry.id)}>
            <span>{entry.name}</span>
            {entry.count > 0 && <span className="vy-apps-categories__count">{entry.count}</span>}
          </button>
        </li>
      ))}
    </ul>
  );
}

export function AppsSidebar() {
  const { t } = useTranslation();
  const tab = useAppsSection((s) => s.activeTab);
  const selectedAppId = useAppsSection((s) => s.selectedAppId);
  const shownTab: AppsTab = tab === 'store' ? 'store' : 'myapps';
  return (
    <>
      <div className="vy-apps-tabs">
        <SegmentedControl
          legend={t('apps.tabs')}
          hideLegend
          value={shownTab}
          options={[
            { value: 'myapps', label: t('apps.tab_my') },
            { value: 'store', label: t('apps.tab_store') },
          ]}
          onChange={(value) => appsSection.getState().setActiveTab(value)}
        />
      </div>
      {shownTab === 'store' ? (
        <CategoryMenu />
      ) : (
        <InstalledAppsList
          selectedAppId={selectedAppId}
          onOpen={(id) => {
            appsSection.getState().setActiveTab('myapps');
            appsSection.getState().selectApp(id);
          }}
        />
      )}
    </>
  );
}

export function AppsMainPanel() {
  const { t } = useTranslation();
  const selectedAppId = useAppsSection((s) => s.selectedAppId);
  const tab = useAppsSection((s) => s.activeTab);
  const category = useAppsSection((s) => s.selectedCategory);
  if (selectedAppId) return <VeyraSysAppRunner key={selectedAppId} appId={selectedAppId} onClose={() => appsSection.getState().closeApp()} />;
  if (tab !== 'store') {
    return (
      <div className="vy-apps-placeholder">
        <Icon icon={LayoutGrid} size={40} strokeWidth={1.6} />
        <h2>{t('apps.my_apps')}</h2>
        <p>{t('apps.select_app')}</p>
      </div>
    );
  }
  return (
    <StoreScreen
      category={category}
      onOpen={(id) => {
        appsSection.getState().setActiveTab('myapps');
        appsSection.getState().selectApp(id);
      }}
    />
  );
}
