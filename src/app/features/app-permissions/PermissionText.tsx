import { useTranslation } from '../../shared/i18n';
import { RISK_COLORS, getPermissionInfo, type PermissionRisk, type VeyraSysPermissionInfo } from '../../system/veyrasys-core';

/** The permission's name and description from the catalogue (an unknown id shows as itself). */
export function usePermissionText(info: VeyraSysPermissionInfo) {
  const { t } = useTranslation();
  const known = getPermissionInfo(info.id) !== undefined;
  return {
    name: known ? t(`app_permissions.name.${info.id}`) : info.id,
    description: known ? t(`app_permissions.description.${info.id}`) : t('app_permissions.unknown_permission'),
  };
}

export function RiskDot({ risk }: { risk: PermissionRisk }) {
  const { t } = useTranslation();
  return <span className="vy-risk-dot" style={{ background: RISK_COLORS[risk] }} role="img" aria-label={t(`app_permissions.risk.${risk}`)} />;
}
