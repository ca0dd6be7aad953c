// Confirming the logout of one device or of the selected ones; asks for the
// account password once the server wants it.
import { useState } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import { useTranslation } from '../../shared/i18n';
import { Button, Dialog, TextField } from '../../shared/ui';
import { toFriendlyErrorMessage } from '../../system/observability';
import { logoutDevices } from './deviceSecurity';
import { buildAuthDict, logoutFailure } from './rules';

export interface LogoutTarget {
  /** The devices to log out. */
  deviceIds: string[];
  /** "selected" mode words the question by count; otherwise by the one device's name. */
  selected: boolean;
  /** The one device's name. */
  name?: string;
}

export interface LogoutDeviceDialogProps {
  client: MatrixClient;
  target: LogoutTarget | null;
  onClose: () => void;
  onLoggedOut: (deviceIds: string[]) => void;
}

export function LogoutDeviceDialog({ client, target, onClose, onLoggedOut }: LogoutDeviceDialogProps) {
  const { t } = useTranslation();
  const [password, setPassword] = useState('');
  const [needsAuth, setNeedsAuth] = useState(false);
  const [session, setSession] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  if (!target) return null;

  const reset = () => {
    setPassword('');
    setNeedsAuth(false);
    setSession(null);
    setError(null);
  };
  const close = () => {
    if (busy) return;
    reset();
    onClose();
  };
  const count = target.deviceIds.length;
  const confirm = async () => {
    if (busy || count === 0 || (needsAuth && password.trim() === '')) return;
    setBusy(true);
    setError(null);
    try {
      await logoutDevices(client, target.deviceIds, buildAuthDict(needsAuth, password, client.getSafeUserId(), session));
      reset();
      onLoggedOut(target.deviceIds);
    } catch (err) {
      const failure = logoutFailure(err, needsAuth && password.trim() !== '');
      if (failure.needsAuth) {
        setNeedsAuth(true);
        if (failure.session) setSession(failure.session);
      } else {
        console.warn('[Devices] Logging out failed:', err);
      }
      if (failure.message === 'incorrect_password') setError(t('security.devices_incorrect_password'));
      else if (failure.message === 'other') setError(toFriendlyErrorMessage(err, t('security.devices_logout_failed')));
    } finally {
      setBusy(false);
    }
  };

  const title = target.selected ? t('security.devices_logout_title_count', { count }) : t('security.devices_logout_title');
  const message = needsAuth
    ? t('security.devices_logout_need_auth')
    : target.selected
      ? t('security.devices_logout_confirm_selected', { count })
      : t('security.devices_logout_confirm', { name: target.name ?? t('security.devices_unknown_device') });
  return (
    <Dialog
      open
      role="alertdialog"
      title={title}
      description={message}
      onClose={close}
      actions={
        <>
          <Button variant="secondary" onClick={close} disabled={busy}>
            {t('common.cancel')}
          </Button>
          <Button variant="danger" onClick={() => void confirm()} loading={busy} disabled={needsAuth && password.trim() === ''}>
            {t('security.devices_log_out')}
          </Button>
        </>
      }
    >
      {needsAuth && (
        <TextField
          label={t('security.devices_password')}
          type="password"
          autoComplete="current-password"
          value={password}
          onChange={(e) => setPassword(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') {
              e.preventDefault();
              void confirm();
            }
          }}
          error={error ?? undefined}
          autoFocus
        />
      )}
      {!needsAuth && error && (
        <p className="vy-field__error" role="alert">
          {error}
        </p>
      )}
    </Dialog>
  );
}
