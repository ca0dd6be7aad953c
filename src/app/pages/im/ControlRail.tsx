import { memo, type ReactNode } from 'react';
import { useTranslation } from '../../shared/i18n';
import { Avatar, cx } from '../../shared/ui';
import type { ControlSection } from '../../system/state/navigation';
import { useRailBadges } from '../../system/state/unread';
import { NavItem } from './NavItem';
import { SECTION_ITEMS } from './sections';

export interface ControlRailProps {
  activeSection: ControlSection;
  /** A full-screen provider app takes the highlight away from the sections. */
  appActive: boolean;
  userName: string;
  avatarUrl?: string;
  onSection: (section: ControlSection) => void;
  /** The provider apps' items, after the Apps entry. */
  appItems?: ReactNode;
}

/** The narrow control rail of wide windows: the user's avatar, the sections and their unread badges. */
export const ControlRail = memo(function ControlRail({ activeSection, appActive, userName, avatarUrl, onSection, appItems }: ControlRailProps) {
  const { t } = useTranslation();
  const badges = useRailBadges();
  const isActive = (section: ControlSection) => !appActive && activeSection === section;
  return (
    <nav className="vy-rail" aria-label={t('nav.sections')}>
      <button
        type="button"
        className={cx('vy-rail__profile', isActive('profile') && 'vy-rail__profile--active')}
        aria-label={t('nav.profile')}
        aria-current={isActive('profile') ? 'page' : undefined}
        title={userName}
        onClick={() => onSection('profile')}
      >
        <Avatar name={userName} src={avatarUrl} size={36} decorative />
      </button>
      <NavItem variant="rail" item={SECTION_ITEMS.chats} active={isActive('chats')} badge={badges.chats} onSelect={() => onSection('chats')} />
      <NavItem variant="rail" item={SECTION_ITEMS.groups} active={isActive('groups')} badge={badges.groups} onSelect={() => onSection('groups')} />
      <NavItem variant="rail" item={SECTION_ITEMS.folders} active={isActive('folders')} onSelect={() => onSection('folders')} />
      <span className="vy-rail__separator" role="separator" />
      <NavItem variant="rail" item={SECTION_ITEMS.apps} active={isActive('apps')} onSelect={() => onSection('apps')} />
      {appItems}
      <span className="vy-rail__spacer" />
      <span className="vy-rail__separator" role="separator" />
      <NavItem variant="rail" item={SECTION_ITEMS.settings} active={isActive('settings')} onSelect={() => onSection('settings')} />
    </nav>
  );
});
