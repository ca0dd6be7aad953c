import { memo } from 'react';
import { useTranslation } from '../../shared/i18n';
import { Avatar, cx } from '../../shared/ui';
import type { ControlSection } from '../../system/state/navigation';
import { useRailBadges } from '../../system/state/unread';
import { NavItem } from './NavItem';
import { SECTION_ITEMS } from './sections';

export interface BottomTabBarProps {
  activeSection: ControlSection;
  userName: string;
  avatarUrl?: string;
  onSection: (section: ControlSection) => void;
}

/** The tab bar of phone-sized windows: Chats, Groups, Apps, Settings and Profile. */
export const BottomTabBar = memo(function BottomTabBar({ activeSection, userName, avatarUrl, onSection }: BottomTabBarProps) {
  const { t } = useTranslation();
  const badges = useRailBadges();
  return (
    <nav className="vy-tabbar" aria-label={t('nav.primary')}>
      <NavItem variant="tab" item={SECTION_ITEMS.chats} active={activeSection === 'chats'} badge={badges.chats} onSelect={() => onSection('chats')} />
      <NavItem variant="tab" item={SECTION_ITEMS.groups} active={activeSection === 'groups'} badge={badges.groups} onSelect={() => onSection('groups')} />
      <NavItem variant="tab" item={SECTION_ITEMS.apps} active={activeSection === 'apps'} onSelect={() => onSection('apps')} />
      <NavItem variant="tab" item={SECTION_ITEMS.settings} active={activeSection === 'settings'} onSelect={() => onSection('settings')} />
      <button
        type="button"
        className={cx('vy-nav-item', 'vy-nav-item--tab', activeSection === 'profile' && 'vy-nav-item--active')}
        aria-current={activeSection === 'profile' ? 'page' : undefined}
        aria-label={t('nav.profile')}
        onClick={() => onSection('profile')}
      >
        <span className="vy-nav-item__icon">
          <Avatar name={userName} src={avatarUrl} size={24} decorative />
        </span>
        <span className="vy-nav-item__label" aria-hidden="true">
          {t('nav.profile')}
        </span>
      </button>
    </nav>
  );
});
