// A store record's requested permissions, grouped by category in the order
// they first appear, each with its risk dot and name.
import { useTranslation } from '../../shared/i18n';
import { groupPermissions, type VeyraSysPermissionInfo } from '../../system/veyrasys-core';
import { RiskDot, usePermissionText } from './PermissionText';
import './permissions.css';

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
        <section key={group.category} className="vy-permission-list__group" aria-label={t(`app_permissions.category.${group.category}`)}>
          <h4 className="vy-permission-list__category">{t(`app_permissions.category.${group.category}`)}</h4>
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
