// "Delete all messages" in the room-info panel: the entry, its confirmation
// and the progress of the running deletion. Offered only to users who may
// manage auto-delete in the room; the caller decides that.
import { useState } from 'react';
import { Trash2 } from 'lucide-react';
import type { MatrixClient, Room } from 'matrix-js-sdk';
import { useTranslation } from '../../shared/i18n';
import { Button, Dialog, Icon, Notice } from '../../shared/ui';
import { startDeleteAll, useDeleteAllRun } from './deleteAllStore';
import './DeleteAll.css';

export interface DeleteAllMessagesModel {
  confirmOpen: boolean;
  openConfirm(): void;
  cancel(): void;
  /** Runs the deletion (nothing when not allowed or already running). */
  confirm(): Promise<void>;
  isDeleting: boolean;
  progress: number;
  deleted: number;
  total: number;
  error: string | null;
}

export function useDeleteAllMessages(client: MatrixClient, room: Room, allowed: boolean): DeleteAllMessagesModel {
  const { t } = useTranslation();
  const [confirmOpen, setConfirmOpen] = useState(false);
  const run = useDeleteAllRun(room.roomId);
  const isDeleting = run?.deleting ?? false;
  return {
    confirmOpen,
    openConfirm: () => setConfirmOpen(true),
    cancel: () => setConfirmOpen(false),
    confirm: async () => {
      if (!allowed || isDeleting) return;
      setConfirmOpen(false);
      await startDeleteAll(client, room);
    },
    isDeleting,
    progress: run?.progress ?? 0,
    deleted: run?.deleted ?? 0,
    total: run?.total ?? 0,
    error: run?.failed ? t('room_info.delete_all_failed') : null,
  };
}

export interface DeleteAllSectionProps {
  client: MatrixClient;
  room: Room;
  /** The user may manage auto-delete in this room. */
  allowed: boolean;
  /** Direct chats say "chat", groups "group". */
  isDirect: boolean;
}

export function DeleteAllSection({ client, room, allowed, isDirect }: DeleteAllSectionProps) {
  const { t } = useTranslation();
  const model = useDeleteAllMessages(client, room, allowed);
  if (!allowed) return null;
  return (
    <section className="vy-delete-all" aria-label={t('room_info.delete_all_title')}>
      {model.isDeleting ? (
        <DeleteAllProgressView deleted={model.deleted} total={model.total} progress={model.progress} />
      ) : (
        <button type="button" className="vy-delete-all__entry" onClick={model.openConfirm}>
          <Icon icon={Trash2} size={18} />
          <span className="vy-delete-all__texts">
            <span className="vy-delete-all__label">{t('room_info.delete_all_title')}</span>
            <span className="vy-delete-all__description">{t(isDirect ? 'room_info.delete_all_description_chat' : 'room_info.delete_all_description_group')}</span>
          </span>
        </button>
      )}
      {model.error && <Notice tone="danger">{model.error}</Notice>}
      <Dialog
        open={model.confirmOpen}
        onClose={model.cancel}
        role="alertdialog"
        title={t('room_info.delete_all_confirm_title')}
        description={t(isDirect ? 'room_info.delete_all_confirm_body_chat' : 'room_info.delete_all_confirm_body_group')}
        actions={
          <>
            <Button variant="secondary" onClick={model.cancel}>
              {t('common.cancel')}
            </Button>
            <Button variant="danger" onClick={() => void model.confirm()}>
              {t('room_info.delete_all_confirm')}
            </Button>
          </>
        }
      />
    </section>
  );
}

export function DeleteAllProgressView({ deleted, total, progress }: { deleted: number; total: number; progress: number }) {
  const { t } = useTranslation();
  return (
    <div className="vy-delete-all__progress" role="status" data-testid="delete-all-progress">
      <div className="vy-delete-all__label">{t('room_info.delete_all_deleting')}</div>
      <div className="vy-delete-all__count">{t('room_info.delete_all_count', { deleted, total, progress })}</div>
      <div className="vy-delete-all__bar" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={progress} aria-label={t('room_info.delete_all_deleting')}>
        <span style={{ width: `${progress}%` }} />
      </div>
      <div className="vy-delete-all__hint">{t('room_info.delete_all_rate_limit_hint')}</div>
    </div>
  );
}
