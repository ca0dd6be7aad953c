// The install confirmation: what the app asks for, who made it, "Install".
import { useState } from 'react';
import { useTranslation } from '../../shared/i18n';
import { Button, Dialog, Notice } from '../../shared/ui';
import type { VeyraSysApp } from '../../system/veyrasys-core';
import { PermissionList } from '../app-permissions';
import { installFromStore } from './actions';

export interface InstallDialogProps {
  app: VeyraSysApp | null;
  onClose(): void;
  onInstalled?(appId: string): void;
}

export function InstallDialog({ app, onClose, onInstalled }: InstallDialogProps) {
  const { t } = useTranslation();
  const [busy, setBusy] = useState(false);
  const [failed, setFailed] = useState(false);
  if (!app) return null;

  const install = async () => {
    setBusy(true);
    setFailed(false);
    try {
      if (await installFromStore(app)) {
        onInstalled?.(app.id);
        onClose();
      } else {
        setFailed(true);
      }
    } finally {
      setBusy(false);
    }
  };

  return (
    <Dialog
      open
      onClose={busy ? undefined : onClose}
      title={t('apps.install_app')}
      description={app.name}
      size="md"
      actions={
        <>
          <Button variant="secondary" disabled={busy} onClick={onClose}>
            {t('apps.cancel')}
          </Button>
          <Button loading={busy} onClick={() => void install()}>
            {t('apps.install')}
          </Button>
        </>
      }
    >
      <div className="vy-install">
        {app.type === 'provider' && <Notice tone="info">{t('apps.provider_notice')}</Notice>}
        <h3 className="vy-install__heading">{t('apps.requested_permissions')}</h3>
        <PermissionList permissions={app.permissions} />
        <p className="vy-install__developer">
          {t('apps.developer')}: {app.author}
        </p>
        {failed && <Notice tone="danger">{t('apps.install_failed', { name: app.name })}</Notice>}
      </div>
    </Dialog>
  );
}
