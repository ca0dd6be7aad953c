// The installed web apps of the "Web" tab: search, rows in display order with
// a "Running" badge for open ones, a menu per row, and pinned rows reordered
// by dragging.
import { useMemo, useState } from 'react';
import { ExternalLink, MoreVertical, Pin, PinOff, Trash2 } from 'lucide-react';
import { useStore } from 'zustand';
import { useTranslation } from '../../shared/i18n';
import { Icon, IconButton, Input, Menu, MenuItem, cx } from '../../shared/ui';
import { displayOrder, installedWebAppsRegistry, openWebApps, type InstalledWebApp } from '../../system/veyrasys-core';
import { AppIcon, usePinnedDrag, useRowMenu, type PinnedDragProps } from '../veyrasys-apps';
import { openInstalledWebApp, openOutside } from './actions';
import { filterWebApps, isWebAddress, webAppHost } from './rules';

interface WebAppRowProps {
  app: InstalledWebApp;
  pinned: boolean;
  running: boolean;
  shown: boolean;
  dropTarget: boolean;
  drag: PinnedDragProps;
}

function WebAppRow({ app, pinned, running, shown, dropTarget, drag }: WebAppRowProps) {
  const { t } = useTranslation();
  const menu = useRowMenu();
  const [error, setError] = useState<string | null>(null);
  const registry = installedWebAppsRegistry.getState();
  const label = t('webapps.actions', { name: app.name });

  const remove = async () => {
    menu.close();
    setError(null);
    await registry.uninstallWebApp(app.id);
    if (installedWebAppsRegistry.getState().isInstalled(app.id)) setError(t('webapps.remove_failed', { name: app.name }));
    else openWebApps.getState().closeWebApp(app.id);
  };

  return (
    <li className={cx('vy-apps-row', shown && 'vy-apps-row--selected', dropTarget && 'vy-apps-row--drop')} data-webapp-id={app.id} {...drag}>
      <button type="button" className="vy-apps-row__main" aria-current={shown ? 'true' : undefined} onClick={() => openInstalledWebApp(app)} onContextMenu={menu.openAtPointer}>
        <AppIcon src={isWebAddress(app.iconUrl) ? app.iconUrl : null} size={36} fallback="globe" />
        <span className="vy-apps-row__text">
          <span className="vy-apps-row__name">
            {app.name}
            {pinned && <Icon icon={Pin} size={12} className="vy-apps-row__pin" label={t('apps.pinned')} />}
            {running && <span className="vy-apps-row__running">{t('webapps.running')}</span>}
          </span>
          <span className="vy-apps-row__meta">{webAppHost(app.url) ?? app.url}</span>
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
        <MenuItem
          icon={pinned ? PinOff : Pin}
          onSelect={() => {
            menu.close();
            void (pinned ? registry.unpinWebApp(app.id) : registry.pinWebApp(app.id));
          }}
        >
          {t(pinned ? 'apps.unpin' : 'apps.pin')}
        </MenuItem>
        {isWebAddress(app.url) && (
          <MenuItem
            icon={ExternalLink}
            onSelect={() => {
              menu.close();
              openOutside(app.url);
            }}
          >
            {t('webapps.open_in_browser')}
          </MenuItem>
        )}
        <MenuItem icon={Trash2} tone="danger" onSelect={() => void remove()}>
          {t('webapps.remove')}
        </MenuItem>
      </Menu>
    </li>
  );
}

export function WebAppsList() {
  const { t } = useTranslation();
  const [search, setSearch] = useState('');
  const webapps = useStore(installedWebAppsRegistry, (s) => s.webapps);
  const pinned = useStore(installedWebAppsRegistry, (s) => s.pinnedWebAppIds);
  const open = useStore(openWebApps, (s) => s.openWebApps);
  const shownId = useStore(openWebApps, (s) => s.activeWebAppId);
  const list = useMemo(() => filterWebApps(displayOrder(webapps, pinned), search), [webapps, pinned, search]);
  const { rowProps, dropTarget } = usePinnedDrag(pinned, (ids) => void installedWebAppsRegistry.getState().reorderPinnedWebApps(ids));
  const running = useMemo(() => new Set(open.map((w) => w.id)), [open]);

  return (
    <div className="vy-apps-list">
      <div className="vy-apps-list__search">
        <Input type="search" size="md" value={search} placeholder={t('apps.search')} aria-label={t('webapps.search_installed')} onChange={(e) => setSearch(e.target.value)} />
      </div>
      {list.length === 0 ? (
        <div className="vy-apps-list__empty">
          {search.trim() ? (
            <p>{t('apps.no_results')}</p>
          ) : (
            <>
              <p className="vy-apps-list__empty-title">{t('webapps.no_installed')}</p>
              <p>{t('webapps.browse_store_hint')}</p>
            </>
          )}
        </div>
      ) : (
        <ul className="vy-apps-list__rows" aria-label={t('webapps.title')}>
          {list.map((app) => (
            <WebAppRow
              key={app.id}
              app={app}
              pinned={pinned.includes(app.id)}
              running={running.has(app.id)}
              shown={shownId === app.id}
              dropTarget={dropTarget === app.id}
              drag={rowProps(app.id)}
            />
          ))}
        </ul>
      )}
    </div>
  );
}
