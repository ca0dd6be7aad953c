// A store record's requested permissions, grouped by category in the order
// they first appear, each with its risk dot and name.
import { Box, Cpu, Database, Globe, KeyRound, LayoutPanelTop, MessagesSquare, Monitor, User } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { Icon, type IconComponent } from '../../shared/ui';
import { groupPermissions, type VeyraSysPermissionCategory, type VeyraSysPermissionInfo } from '../../system/veyrasys-core';
import { RiskDot, usePermissionText } from './PermissionText';
import './permissions.css';

const CATEGORY_ICONS: Record<VeyraSysPermissionCategory, IconComponent> = {
  user: User,
  network: Globe,
  storage: Database,
  matrix: MessagesSquare,
  crypto: KeyRound,
  ui: Monitor,
  system: Cpu,
  client: LayoutPanelTop,
};

function PermissionRow({ info }: { info: VeyraSysPermissionInfo }) {
  const text = usePermissionText(info);
  return (
    <li className="vy-permission-list__item" title={text.description}>
      <RiskDot risk={info.risk} />
      <span>{text.name}</span>
    </li>
  );
}

export function PermissionList({ permissions }: { permissions: readonly string[] }) {
  const { t } = useTranslation();
  const groups = groupPermissions(permissions);
  if (groups.length === 0) return <p className="vy-permission-list__empty">{t('apps.no_permissions')}</p>;
  return (
    <div className="vy-permission-list">
      {groups.map((group) => (
        <section key={group.category} className="vy-permission-list__group" aria-label={t(`veyrasys.permission_category_${group.category}`)}>
          <h4 className="vy-permission-list__category">
            <Icon icon={CATEGORY_ICONS[group.category] ?? Box} size={14} />
            {t(`veyrasys.permission_category_${group.category}`)}
          </h4>
          <ul className="vy-permission-list__items">
            {group.permissions.map((info) => (
              <PermissionRow key={info.id} info={info} />
            ))}
          </ul>
        </section>
      ))}
    </div>
  );
}
