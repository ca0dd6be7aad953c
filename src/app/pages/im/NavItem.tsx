import { useTranslation } from '../../shared/i18n';
import { Icon, cx, formatBadgeCount } from '../../shared/ui';
import type { SectionItem } from './sections';

export interface NavItemProps {
  item: SectionItem;
  active: boolean;
  badge?: number;
  onSelect: () => void;
  variant: 'rail' | 'tab';
}

/** A section button of the rail or the tab bar, with its unread badge ("99+" above 99). */
export function NavItem({ item, active, badge = 0, onSelect, variant }: NavItemProps) {
  const { t } = useTranslation();
  const label = t(item.labelKey);
  const count = formatBadgeCount(badge);
  return (
    <button
      type="button"
      className={cx('vy-nav-item', `vy-nav-item--${variant}`, active && 'vy-nav-item--active')}
      aria-current={active ? 'page' : undefined}
      aria-label={count ? t('nav.label_with_unread', { label, unread: badge }) : label}
      title={label}
      onClick={onSelect}
    >
      <span className="vy-nav-item__icon">
        <Icon icon={item.icon} size={22} />
        {count && (
          <span className="vy-nav-item__badge" data-testid={`${item.section}-badge`}>
            {count}
          </span>
        )}
      </span>
      <span className="vy-nav-item__label" aria-hidden="true">
        {label}
      </span>
    </button>
  );
}
