// The installed apps of the "My" tab: search, rows in display order, and a
// menu per row (pin or unpin, uninstall).
import { useMemo, useRef, useState } from 'react';
import { MoreVertical, Pin, PinOff, Trash2 } from 'lucide-react';
import { useStore } from 'zustand';
import { useTranslation } from '../../shared/i18n';
import { Icon, IconButton, Input, Menu, MenuItem, cx } from '../../shared/ui';
import { displayOrder, getIconUrl, installedAppsRegistry, type InstalledApp } from '../../system/veyrasys-core';
import { uninstallApp } from './actions';
import { AppIcon } from './AppIcon';
import { filterInstalled, versionLine } from './rules';

export interface InstalledAppsListProps {
  selectedAppId: string | null;
  onOpen(appId: string): void;
}

function AppRow({ app, pinned, selected, onOpen }: { app: InstalledApp; pinned: boolean; selected: boolean; onOpen(): void }) {
  const { t } = useTranslation();
  const [menuOpen, setMenuOpen] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const anchor = useRef<HTMLButtonElement>(null);
  const line = versionLine(app);
  const registry = installedAppsRegistry.getState();

  const remove = async () => {
    setMenuOpen(false);
    setError(null);
    if (!(await uninstallApp(app.id))) setError(t('apps.uninstall_failed', { name: app.name }));
  };

  return (
    <li className={cx('vy-apps-row', selected && 'vy-apps-row--selected')} data-app-id={app.id}>
      <button
        type="button"
        className="vy-apps-row__main"
        aria-current={selected ? 'true' : undefined}
        onClick={onOpen}
        onContextMenu={(event) => {
          event.preventDefault();
          setMenuOpen(true);
        }}
      >
        <AppIcon src={getIconUrl(app.id)} size={36} />
        <span className="vy-apps-row__text">
          <span className="vy-apps-row__name">
            {app.name}
            {pinned && <Icon icon={Pin} size={12} className="vy-apps-row__pin" />}
          </span>
          <span className="vy-apps-row__meta">{t(line.key, line.values)}</span>
          {error && (
            <span className="vy-apps-row__error" role="alert">
              {error}
            </span>
          )}
        </span>
      </button>
      <IconButton ref={anchor} className="vy-apps-row__more" icon={MoreVertical} size="sm" label={t('apps.app_actions', { name: app.name })} onClick={() => setMenuOpen(true)} />
      <Menu open={menuOpen} onClose={() => setMenuOpen(false)} anchorRef={anchor} label={t('apps.app_actions', { name: app.name })} placement="bottom-end">
        <MenuItem icon={pinned ? PinOff : Pin} onSelect={() => { setMenuOpen(false); void (pinned ? registry.unpinApp(app.id) : registry.pinApp(app.id)); }}>
          {t(pinned ? 'apps.unpin' : 'apps.pin')}
        </MenuItem>
        <MenuItem icon={Trash2} tone="danger" onSelect={() => void remove()}>
          {t('apps.uninstall')}
        </MenuItem>
      </Menu>
    </li>
  );
}

export function InstalledAppsList({ selectedAppId, onOpen }: InstalledAppsListProps) {
  const { t } = useTranslation();
  const [search, setSearch] = useState('');
  const apps = useStore(installedAppsRegistry, (s) => s.apps);
  const pinned = useStore(installedAppsRegistry, (s) => s.pinnedAppIds);
  const archived = useStore(installedAppsRegistry, (s) => s.archivedAppIds);
  const list = useMemo(() => filterInstalled(displayOrder(apps, pinned, archived), search), [apps, pinned, archived, search]);

  return (
    <div className="vy-apps-list">
      <div className="vy-apps-list__search">
        <Input type="search" size="md" value={search} placeholder={t('apps.search')} aria-label={t('apps.search_installed')} onChange={(e) => setSearch(e.target.value)} />
      </div>
      {list.length === 0 ? (
        <div className="vy-apps-list__empty">
          {search.trim() ? (
            <p>{t('apps.no_results')}</p>
          ) : (
            <>
              <p className="vy-apps-list__empty-title">{t('apps.no_installed_apps')}</p>
              <p>{t('apps.browse_store_hint')}</p>
            </>
          )}
        </div>
      ) : (
        <ul className="vy-apps-list__rows" aria-label={t('apps.my_apps')}>
          {list.map((app) => (
            <AppRow key={app.id} app={app} pinned={pinned.includes(app.id)} selected={app.id === selectedAppId} onOpen={() => onOpen(app.id)} />
          ))}
        </ul>
      )}
    </div>
  );
}
