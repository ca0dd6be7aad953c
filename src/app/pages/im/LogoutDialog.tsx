import { useRef, useState } from 'react';
import { LogOut } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { Button, Dialog, Icon } from '../../shared/ui';

export interface LogoutDialogProps {
  open: boolean;
  onClose: () => void;
  /** Runs the client logout; its failure is logged and the local teardown happens anyway. */
  logout: () => Promise<void>;
}

/** "Log out?": confirming runs the logout once; while it runs, neither button does anything more. */
export function LogoutDialog({ open, onClose, logout }: LogoutDialogProps) {
  const { t } = useTranslation();
  const [running, setRunning] = useState(false);
  const runningRef = useRef(false);

  const confirm = () => {
    if (runningRef.current) return;
    runningRef.current = true;
    setRunning(true);
    logout()
      .catch((error: unknown) => console.error('Failed to logout:', error))
      .finally(() => {
        runningRef.current = false;
        setRunning(false);
        onClose();
      });
  };
  const cancel = () => {
    if (!runningRef.current) onClose();
  };

  return (
    <Dialog
      open={open}
      onClose={cancel}
      role="alertdialog"
      title={t('profile.logout_title')}
      description={t('profile.logout_message')}
      media={
        <span className="vy-im-dialog-icon">
          <Icon icon={LogOut} size={22} />
        </span>
      }
      actions={
        <>
          <Button variant="secondary" onClick={cancel} disabled={running}>
            {t('common.cancel')}
          </Button>
          <Button variant="danger" onClick={confirm} loading={running} data-autofocus>
            {t('profile.logout_confirm')}
          </Button>
        </>
      }
    />
  );
}
