// The Apps section of the messenger: its sidebar (installed apps with the
// browser launcher, web apps, the store's categories, or the archive) and its
// main panel (the shown web app, the open app, a placeholder, or the store).
import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { useStore } from 'zustand';
import { Archive, Globe, LayoutGrid, Store } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { Button, Icon, SegmentedControl, Spinner, cx, type IconComponent } from '../../shared/ui';
import { installedAppsRegistry, installedWebAppsRegistry, openWebApps } from '../../system/veyrasys-core';
import { VeyraSysAppRunner } from '../../features/app-runtime';
import { BrowserLauncher } from '../../features/anon-browser';
import { InstalledAppsList, appsSection, categoryMenu, useAppsSection, useCategories, type AppsTab } from '../../features/veyrasys-apps';
import { WebAppViewer, WebAppsList } from '../../features/web-apps';
import { StoreScreen } from './StoreScreen';

/** Below this width per tab the tab bar shows icons only. */
export const TAB_LABEL_MIN_WIDTH = 112;

const TAB_ICONS: Record<AppsTab, IconComponent> = { myapps: LayoutGrid, webapps: Globe, store: Store, archive: Archive };

/** The tabs on offer: "Web" only with installed web apps, "Archive" only with archived apps. */
export function visibleTabs(hasWebApps: boolean, hasArchived: boolean): AppsTab[] {
  return ['myapps', ...(hasWebApps ? (['webapps'] as const) : []), 'store', ...(hasArchived ? (['archive'] as const) : [])];
}

/** The sidebar's icon, title and subtitle for the active tab. */
export function useAppsSidebarHeading(): { title: ReactNode; subtitle: string } {
  const { t } = useTranslation();
  const tab = useAppsSection((s) => s.activeTab);
  const installed = useStore(installedAppsRegistry, (s) => Object.keys(s.apps).length);
  const archived = useStore(installedAppsRegistry, (s) => s.archivedAppIds.length);
  const webapps = useStore(installedWebAppsRegistry, (s) => Object.keys(s.webapps).length);
  const [title, subtitle] =
    tab === 'store'
      ? [t('apps.app_store'), t('apps.browse_apps')]
      : tab === 'webapps'
        ? [t('webapps.title'), t('webapps.installed_count', { count: webapps })]
        : tab === 'archive'
          ? [t('apps.archive'), t('apps.archived_count', { count: archived })]
          : [t('apps.my_apps'), t('apps.installed_count', { count: installed })];
  return {
    title: (
      <span className="vy-apps-heading">
        <Icon icon={TAB_ICONS[tab]} size={20} />
        {title}
      </span>
    ),
    subtitle,
  };
}

function CategoryMenu() {
  const { t } = useTranslation();
  const categories = useCategories();
  const selected = useAppsSection((s) => s.selectedCategory);
  if (categories.isPending) return <Spinner size="sm" label={t('apps.loading')} />;
  if (categories.isError) {
    return (
      <div className="vy-apps-list__empty" role="alert">
        <p>{t('apps.failed_to_load')}</p>
        <Button size="sm" variant="secondary" onClick={() => void categories.refetch()}>
          {t('apps.retry')}
        </Button>
      </div>
    );
  }
  return (
    <ul className="vy-apps-categories" aria-label={t('apps.categories')}>
      {categoryMenu(categories.data).map((entry) => (
        <li key={entry.id ?? 'all'}>
          <button type="button" aria-current={entry.id === selected ? 'true' : undefined} onClick={() => appsSection.getState().selectCategory(entry.id)}>
            <span>{entry.name ?? t('appstore.veyra_web_apps')}</span>
            {entry.count > 0 && <span className="vy-apps-categories__count">{entry.count}</span>}
          </button>
        </li>
      ))}
    </ul>
  );
}

function TabBar({ tabs, value }: { tabs: AppsTab[]; value: AppsTab }) {
  const { t } = useTranslation();
  const bar = useRef<HTMLDivElement>(null);
  const [iconsOnly, setIconsOnly] = useState(false);
  useLayoutEffect(() => {
    const target = bar.current;
    if (!target) return;
    const check = () => setIconsOnly(target.clientWidth > 0 && target.clientWidth / tabs.length < TAB_LABEL_MIN_WIDTH);
    check();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(check);
    observer.observe(target);
    return () => observer.disconnect();
  }, [tabs.length]);
  const labels: Record<AppsTab, string> = { myapps: t('apps.tab_my'), webapps: t('apps.tab_web'), store: t('apps.tab_store'), archive: t('apps.tab_archive') };
  return (
    <div ref={bar} className="vy-apps-tabs vy-apps-tabs__bar">
      <SegmentedControl
        legend={t('apps.tabs')}
        hideLegend
        value={value}
        options={tabs.map((tab) => ({
          value: tab,
          label: (
            <>
              {iconsOnly && <Icon icon={TAB_ICONS[tab]} size={16} />}
              <span className={cx(iconsOnly && 'vy-visually-hidden')}>{labels[tab]}</span>
            </>
          ),
        }))}
        onChange={(next) => {
          // Changing tab minimises the shown web app.
          openWebApps.getState().minimizeWebApp();
          appsSection.getState().setActiveTab(next);
        }}
      />
    </div>
  );
}

export interface AppsSidebarProps {
  /** Opens the anonymous browser over the main area. */
  onOpenBrowser(): void;
}

export function AppsSidebar({ onOpenBrowser }: AppsSidebarProps) {
  const tab = useAppsSection((s) => s.activeTab);
  const selectedAppId = useAppsSection((s) => s.selectedAppId);
  const hasWebApps = useStore(installedWebAppsRegistry, (s) => Object.keys(s.webapps).length > 0);
  const hasArchived = useStore(installedAppsRegistry, (s) => s.archivedAppIds.length > 0);
  const tabs = visibleTabs(hasWebApps, hasArchived);
  const shown: AppsTab = tabs.includes(tab) ? tab : 'myapps';

  // A tab that went away (its last web app removed, its last app unarchived) gives way to "My".
  useEffect(() => {
    if (shown !== tab) appsSection.getState().setActiveTab(shown);
  }, [shown, tab]);

  const open = (id: string) => {
    openWebApps.getState().minimizeWebApp();
    appsSection.getState().selectApp(id);
  };

  let content;
  switch (shown) {
    case 'store':
      content = <CategoryMenu />;
      break;
    case 'webapps':
      content = <WebAppsList />;
      break;
    case 'archive':
      content = <InstalledAppsList mode="archive" selectedAppId={selectedAppId} onOpen={open} />;
      break;
    default:
      content = (
        <>
          <BrowserLauncher onOpen={onOpenBrowser} />
          <InstalledAppsList selectedAppId={selectedAppId} onOpen={open} />
        </>
      );
  }
  return (
    <>
      <TabBar tabs={tabs} value={shown} />
      {content}
    </>
  );
}

function Placeholder({ tab }: { tab: AppsTab }) {
  const { t } = useTranslation();
  const [title, hint] =
    tab === 'webapps' ? [t('webapps.title'), t('webapps.select')] : tab === 'archive' ? [t('apps.archive'), t('apps.select_archived')] : [t('apps.my_apps'), t('apps.select_app')];
  return (
    <div className="vy-apps-placeholder">
      <Icon icon={TAB_ICONS[tab]} size={40} strokeWidth={1.6} />
      <h2>{title}</h2>
      <p>{hint}</p>
    </div>
  );
}

export function AppsMainPanel() {
  const selectedAppId = useAppsSection((s) => s.selectedAppId);
  const tab = useAppsSection((s) => s.activeTab);
  const shownWebApp = useStore(openWebApps, (s) => (s.activeWebAppId ? (s.openWebApps.find((w) => w.id === s.activeWebAppId) ?? null) : null));
  if (shownWebApp) return <WebAppViewer key={shownWebApp.id} app={shownWebApp} />;
  if (selectedAppId) return <VeyraSysAppRunner key={selectedAppId} appId={selectedAppId} onClose={() => appsSection.getState().closeApp()} />;
  if (tab !== 'store') return <Placeholder tab={tab} />;
  return <StoreScreen />;
}
