// The provider apps' items of the navigation rail: the app's store icon
// (a box when it fails to load), its title, a bar while its app is open.
import { useState } from 'react';
import { Box } from 'lucide-react';
import { ErrorBoundary, Icon, cx, formatBadgeCount } from '../../shared/ui';
import { getIconUrl } from '../../system/veyrasys-core';
import { useNavigationMenuItems, type NavigationMenuItemRegistration } from '../../system/veyrasys-core/providers';

export interface RailAppItemsProps {
  /** The app shown full-screen, if any. */
  activeAppId: string | null;
  onOpen(appId: string): void;
}

function RailAppIcon({ appId }: { appId: string }) {
  const [failed, setFailed] = useState(false);
  if (failed) return <Icon icon={Box} size={22} />;
  return <img className="vy-rail-app__icon" src={getIconUrl(appId)} alt="" width={24} height={24} onError={() => setFailed(true)} />;
}

function RailAppItem({ item, active, onOpen }: { item: NavigationMenuItemRegistration; active: boolean; onOpen(): void }) {
  const badge = typeof item.badge === 'number' ? formatBadgeCount(item.badge) : null;
  return (
    <button
      type="button"
      className={cx('vy-nav-item', 'vy-nav-item--rail', 'vy-rail-app', active && 'vy-rail-app--active')}
      aria-current={active ? 'page' : undefined}
      aria-label={item.title}
      title={item.title}
      data-nav-item={item.id}
      onClick={onOpen}
    >
      <span className="vy-nav-item__icon">
        <RailAppIcon appId={item.appId} />
        {badge && <span className="vy-nav-item__badge">{badge}</span>}
      </span>
      <span className="vy-nav-item__label" aria-hidden="true">
        {item.title}
      </span>
    </button>
  );
}

export function RailAppItems({ activeAppId, onOpen }: RailAppItemsProps) {
  const items = useNavigationMenuItems();
  return (
    <>
      {items.map((item) => (
        <ErrorBoundary key={item.id} area={`rail-item:${item.appId}`} fallback={null}>
          <RailAppItem item={item} active={item.appId === activeAppId} onOpen={() => onOpen(item.appId)} />
        </ErrorBoundary>
      ))}
    </>
  );
}
