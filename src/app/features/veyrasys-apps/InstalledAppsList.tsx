// The installed apps of the "My" tab, or the archived ones: search, rows in
// display order, a menu per row (pin or unpin, archive or unarchive,
// uninstall) and, in the main list, pinned rows reordered by dragging.
import { useMemo, useState } from 'react';
import { Archive, ArchiveRestore, MoreVertical, Pin, PinOff, Trash2 } from 'lucide-react';
import { useStore } from 'zustand';
import { useTranslation } from '../../shared/i18n';
import { Icon, IconButton, Input, Menu, MenuItem, cx } from '../../shared/ui';
import { archivedList, displayOrder, getIconUrl, installedAppsRegistry, type InstalledApp } from '../../system/veyrasys-core';
import { AppIcon } from './AppIcon';
import { filterInstalled, versionLine } from './rules';
import { usePinnedDrag, type PinnedDragProps } from './usePinnedDrag';
import { useRowMenu } from './useRowMenu';

export interface InstalledAppsListProps {
  /** "main": the installed, non-archived apps; "archive": the archived ones. */
  mode?: 'main' | 'archive';
  selectedAppId: string | null;
  onOpen(appId: string): void;
}

interface AppRowProps {
  app: InstalledApp;
  pinned: boolean;
  archived: boolean;
  selected: boolean;
  dropTarget: boolean;
  drag: PinnedDragProps;
  onOpen(): void;
}

function AppRow({ app, pinned, archived, selected, dropTarget, drag, onOpen }: AppRowProps) {
  const { t } = useTranslation();
  const menu = useRowMenu();
  const [error, setError] = useState<string | null>(null);
  const line = versionLine(app);
  const registry = installedAppsRegistry.getState();
  const label = t('apps.app_actions', { name: app.name });

  const run = (operation: () => Promise<void>, failure: () => boolean, text: string) => {
    menu.close();
    setError(null);
    void operation().then(() => {
      if (failure()) setError(text);
    });
  };

  return (
    <li
      className={cx('vy-apps-row', selected && 'vy-apps-row--selected', dropTarget && 'vy-apps-row--drop')}
      data-app-id={app.id}
      {...drag}
    >
      <button type="button" className="vy-apps-row__main" aria-current={selected ? 'true' : undefined} onClick={onOpen} onContextMenu={menu.openAtPointer}>
        <AppIcon src={getIconUrl(app.id)} size={36} hideOnError />
        <span className="vy-apps-row__text">
          <span className="vy-apps-row__name">
            {app.name}
            {pinned && <Icon icon={Pin} size={12} className="vy-apps-row__pin" label={t('apps.pinned')} />}
          </span>
          <span className="vy-apps-row__meta">{t(line.key, line.values)}</span>
          {error && (
            <span className="vy-apps-row__error" role="alert">
              {error}
            </span>
          )}
        </span>
      </button>
      <IconButton ref={menu.button} className="vy-apps-row__more" icon={MoreVertical} size="sm" label={label} aria-haspopup="menu" aria-expanded={menu.isOpen} onClick={menu.openFromButton} />
      <span ref={menu.point} style={menu.pointStyle} aria-hidden="true" />
      <Menu open={menu.isOpen} onClose={menu.close} anchorRef={menu.anchor} label={label} placement="bottom-end">
        {!archived && (
          <MenuItem
            icon={pinned ? PinOff : Pin}
            onSelect={() => run(() => (pinned ? registry.unpinApp(app.id) : registry.pinApp(app.id)), () => installedAppsRegistry.getState().isPinned(app.id) === pinned, t('apps.change_failed', { name: app.name }))}
          >
            {t(pinned ? 'apps.unpin' : 'apps.pin')}
          </MenuItem>
        )}
        {archived ? (
          <MenuItem icon={ArchiveRestore} onSelect={() => run(() => registry.unarchiveApp(app.id), () => installedAppsRegistry.getState().isArchived(app.id), t('apps.change_failed', { name: app.name }))}>
            {t('apps.unarchive')}
          </MenuItem>
        ) : (
          <MenuItem icon={Archive} onSelect={() => run(() => registry.archiveApp(app.id), () => !installedAppsRegistry.getState().isArchived(app.id), t('apps.change_failed', { name: app.name }))}>
            {t('apps.archive')}
          </MenuItem>
        )}
        <MenuItem icon={Trash2} tone="danger" onSelect={() => run(() => registry.uninstallApp(app.id), () => installedAppsRegistry.getState().isInstalled(app.id), t('apps.uninstall_failed', { name: app.name }))}>
          {t('apps.uninstall')}
        </MenuItem>
      </Menu>
    </li>
  );
}

export function InstalledAppsList({ mode = 'main', selectedAppId, onOpen }: InstalledAppsListProps) {
  const { t } = useTranslation();
  const [search, setSearch] = useState('');
  const apps = useStore(installedAppsRegistry, (s) => s.apps);
  const pinned = useStore(installedAppsRegistry, (s) => s.pinnedAppIds);
  const archived = useStore(installedAppsRegistry, (s) => s.archivedAppIds);
  const archive = mode === 'archive';
  const list = useMemo(() => {
    const all = archive ? archivedList({ apps, pinnedAppIds: pinned, archivedAppIds: archived }) : displayOrder(apps, pinned, archived);
    return filterInstalled(all, search);
  }, [archive, apps, pinned, archived, search]);
  const { rowProps, dropTarget } = usePinnedDrag(archive ? [] : pinned, (ids) => void installedAppsRegistry.getState().reorderPinnedApps(ids));
  const listLabel = archive ? t('apps.archive') : t('apps.my_apps');

  let empty = null;
  if (list.length === 0) {
    if (search.trim()) empty = <p>{t('apps.no_results')}</p>;
    else if (archive) empty = <p className="vy-apps-list__empty-title">{t('apps.no_archived_apps')}</p>;
    else
      empty = (
        <>
          <p className="vy-apps-list__empty-title">{t('apps.no_installed_apps')}</p>
          <p>{t('apps.browse_store_hint')}</p>
        </>
      );
  }

  return (
    <div className="vy-apps-list">
      <div className="vy-apps-list__search">
        <Input type="search" size="md" value={search} placeholder={t('apps.search')} aria-label={archive ? t('apps.search_archived') : t('apps.search_installed')} onChange={(e) => setSearch(e.target.value)} />
      </div>
      {empty ? (
        <div className="vy-apps-list__empty">{empty}</div>
      ) : (
        <ul className="vy-apps-list__rows" aria-label={listLabel}>
          {list.map((app) => (
            <AppRow
              key={app.id}
              app={app}
              pinned={!archive && pinned.includes(app.id)}
              archived={archive}
              selected={app.id === selectedAppId}
              dropTarget={dropTarget === app.id}
              drag={rowProps(app.id)}
              onOpen={() => onOpen(app.id)}
            />
          ))}
        </ul>
      )}
      {!archive && archived.length > 0 && <p className="vy-apps-list__footer">{t('apps.in_archive', { count: archived.length })}</p>}
    </div>
  );
}
