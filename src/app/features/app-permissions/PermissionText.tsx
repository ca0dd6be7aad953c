import { useTranslation } from '../../shared/i18n';
import { RISK_COLORS, getPermissionInfo, type PermissionRisk, type VeyraSysPermissionInfo } from '../../system/veyrasys-core';

/** The permission's name and description from the catalogue (an unknown id shows as itself). */
export function usePermissionText(info: VeyraSysPermissionInfo) {
  const { t } = useTranslation();
  const known = getPermissionInfo(info.id) !== undefined;
  return {
    name: known ? t(`veyrasys.permission_name_${info.id.replace(/\./g, '_')}`) : info.id,
    description: known ? t(`veyrasys.permission_description_${info.id.replace(/\./g, '_')}`) : t('veyrasys.permission_unknown_permission'),
  };
}

export function RiskDot({ risk }: { risk: PermissionRisk }) {
  const { t } = useTranslation();
  return <span className="vy-risk-dot" style={{ background: RISK_COLORS[risk] }} role="img" aria-label={t(`veyrasys.permission_risk_${risk}`)} />;
}
