// The dialogs apps ask for, drawn above the whole window: one modal question
// and one crypto confirmation at a time, each kind in arrival order. (The
// permission dialog is the permissions feature's.)
import { useStore } from 'zustand';
import { useTranslation } from '../../shared/i18n';
import { Button, Dialog, Notice } from '../../shared/ui';
import { cryptoConfirmations, formatPayloadSize, modalRequests } from '../../system/veyrasys-core';

export function ModalRequestDialog() {
  const { t } = useTranslation();
  const request = useStore(modalRequests.store, (s) => s.queue[0]);
  if (!request) return null;
  const { payload: options } = request;
  const answer = (value: boolean) => modalRequests.answer(request.id, value);
  return (
    <Dialog
      open
      onClose={() => answer(false)}
      showClose={false}
      role="alertdialog"
      title={String(options.title ?? '')}
      description={request.appName || request.appId}
      actions={
        <>
          <Button variant="secondary" onClick={() => answer(false)}>
            {options.cancelText ? String(options.cancelText) : t('veyrasys.runtime_cancel')}
          </Button>
          <Button variant={options.danger ? 'danger' : 'primary'} onClick={() => answer(true)}>
            {options.confirmText ? String(options.confirmText) : t('veyrasys.runtime_confirm')}
          </Button>
        </>
      }
    >
      <div className="vy-app-dialog__box">{String(options.content ?? '')}</div>
    </Dialog>
  );
}

export function CryptoConfirmDialog() {
  const { t } = useTranslation();
  const request = useStore(cryptoConfirmations.store, (s) => s.queue[0]);
  if (!request) return null;
  const { operation, roomId, payloadSize } = request.payload;
  const answer = (value: boolean) => cryptoConfirmations.answer(request.id, value);
  return (
    <Dialog
      open
      onClose={() => answer(false)}
      showClose={false}
      role="alertdialog"
      title={t(operation === 'decrypt' ? 'veyrasys.runtime_decrypt_title' : 'veyrasys.runtime_sign_title')}
      description={request.appName || request.appId}
      actions={
        <>
          <Button variant="secondary" onClick={() => answer(false)}>
            {t('veyrasys.runtime_deny')}
          </Button>
          <Button variant="danger" onClick={() => answer(true)}>
            {t('veyrasys.runtime_allow')}
          </Button>
        </>
      }
    >
      <div className="vy-app-dialog__box">
        <p>{t(operation === 'decrypt' ? 'veyrasys.runtime_decrypt_request' : 'veyrasys.runtime_sign_request')}</p>
        {roomId && <p>{t('veyrasys.runtime_room', { roomId })}</p>}
        {payloadSize !== undefined && payloadSize > 0 && <p>{t('veyrasys.runtime_payload', { size: formatPayloadSize(payloadSize) })}</p>}
      </div>
      <Notice tone="danger">{t('veyrasys.runtime_sensitive_warning')}</Notice>
    </Dialog>
  );
}
