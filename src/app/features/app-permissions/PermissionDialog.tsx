// The permission dialog: an app asks for one permission it declared but does
// not hold; "Allow" grants it, "Deny" records a denial that later loads keep.
import { useStore } from 'zustand';
import { useTranslation } from '../../shared/i18n';
import { Button, Dialog, Notice } from '../../shared/ui';
import { describePermission, isHighRisk, permissionRequests } from '../../system/veyrasys-core';
import { RiskDot, usePermissionText } from './PermissionText';
import './permissions.css';

export function PermissionDialog() {
  const request = useStore(permissionRequests.store, (s) => s.queue[0]);
  if (!request) return null;
  return <OpenPermissionDialog key={request.id} id={request.id} appName={request.appName || request.appId} permission={request.payload.permission} />;
}

function OpenPermissionDialog({ id, appName, permission }: { id: number; appName: string; permission: string }) {
  const { t } = useTranslation();
  const info = describePermission(permission);
  const text = usePermissionText(info);
  const risky = isHighRisk(info.risk);
  const answer = (value: boolean) => permissionRequests.answer(id, value);
  return (
    <Dialog
      open
      onClose={() => answer(false)}
      showClose={false}
      role="alertdialog"
      title={t('veyrasys.permission_dialog_title')}
      description={appName}
      actions={
        <>
          <Button variant="secondary" onClick={() => answer(false)}>
            {t('veyrasys.permission_deny')}
          </Button>
          <Button variant={risky ? 'danger' : 'primary'} onClick={() => answer(true)}>
            {t('veyrasys.permission_allow')}
          </Button>
        </>
      }
    >
      <div className="vy-permission-box" data-permission={permission}>
        <RiskDot risk={info.risk} />
        <div>
          <div className="vy-permission-box__name">{text.name}</div>
          <div className="vy-permission-box__description">{text.description}</div>
        </div>
      </div>
      {risky && <Notice tone="danger">{t('veyrasys.permission_high_risk_warning')}</Notice>}
    </Dialog>
  );
}
