// The pieces around the composer's field: the reply preview, the edit bar,
// the emotion picker and the confirmation that turns on encryption.
import { useEffect, useState } from 'react';
import { Check, Pencil, Reply, X } from 'lucide-react';
import { VEYRA_EMOTIONS, resolveText, type VeyraEmotion } from '../../entities/message';
import { getEditBarKeyAction, type ReplyPreview as ReplyPreviewView } from '../../features/messaging';
import { useTranslation } from '../../shared/i18n';
import { Button, Dialog, Icon, IconButton, Notice } from '../../shared/ui';
import { EmotionIcon, SnippetText } from '../message-bubble';
import { useAutoGrow } from './useAutoGrow';

export function ReplyPreview({ preview, onCancel }: { preview: ReplyPreviewView; onCancel: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="vy-composer-banner" data-testid="reply-preview">
      <Icon icon={Reply} size={18} className="vy-composer-banner__icon" />
      <div className="vy-composer-banner__text">
        <span className="vy-composer-banner__title">{resolveText(preview.title, t)}</span>
        <span className="vy-composer-banner__snippet">
          <SnippetText text={preview.snippet} />
        </span>
      </div>
      <IconButton icon={X} size="sm" label={t('chat.cancel_reply')} onClick={onCancel} />
    </div>
  );
}

export interface EditMessageBarProps {
  text: string;
  /** The text being edited as it is shown now. */
  original: string;
  saving: boolean;
  onChange: (text: string) => void;
  onSave: () => void;
  onCancel: () => void;
}

export function EditMessageBar({ text, original, saving, onChange, onSave, onCancel }: EditMessageBarProps) {
  const { t } = useTranslation();
  const [field, setField] = useState<HTMLTextAreaElement | null>(null);
  useAutoGrow(field, text);
  useEffect(() => {
    if (!field) return;
    field.focus();
    field.setSelectionRange(field.value.length, field.value.length);
  }, [field]);
  return (
    <div className="vy-edit-bar" data-testid="edit-bar">
      <div className="vy-composer-banner">
        <Icon icon={Pencil} size={18} className="vy-composer-banner__icon" />
        <div className="vy-composer-banner__text">
          <span className="vy-composer-banner__title">{t('chat.editing')}</span>
          <span className="vy-composer-banner__snippet">
            <SnippetText text={original} />
          </span>
        </div>
        <IconButton icon={X} size="sm" label={t('chat.cancel_edit')} onClick={onCancel} />
      </div>
      <div className="vy-composer__row">
        <div className="vy-composer__field">
          <textarea
            ref={setField}
            className="vy-composer__textarea"
            value={text}
            rows={1}
            aria-label={t('chat.edit_message')}
            onChange={(e) => onChange(e.target.value)}
            onKeyDown={(e) => {
              const action = getEditBarKeyAction({ key: e.key, shiftKey: e.shiftKey, isComposing: e.nativeEvent.isComposing, keyCode: e.keyCode });
              if (action === 'default') return;
              e.preventDefault();
              e.stopPropagation();
              if (action === 'save') onSave();
              else onCancel();
            }}
          />
        </div>
        <IconButton icon={Check} variant="primary" label={t('chat.save_edit')} disabled={saving || text.trim() === ''} onClick={onSave} className="vy-composer__send" />
      </div>
    </div>
  );
}

export function EmotionForm({ onChoose, onClose }: { onChoose: (emotion: VeyraEmotion) => void; onClose: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="vy-inline-card vy-emotion-form" data-testid="emotion-form">
      <div className="vy-inline-card__head">
        <div className="vy-emotion-form__tabs" role="tablist">
          <button type="button" role="tab" aria-selected className="vy-emotion-form__tab vy-emotion-form__tab--active">
            {t('chat.emotions')}
          </button>
          <button type="button" role="tab" aria-selected={false} disabled className="vy-emotion-form__tab">
            {t('common.more')}
          </button>
        </div>
        <IconButton icon={X} size="sm" label={t('common.close')} onClick={onClose} />
      </div>
      <div className="vy-emotion-form__grid">
        {VEYRA_EMOTIONS.map((emotion) => (
          <button key={emotion.id} type="button" className="vy-emotion-form__choice" title={t(emotion.labelKey)} onClick={() => onChoose(emotion)}>
            <EmotionIcon emotion={emotion} size={26} decorative />
            <span>{t(emotion.labelKey)}</span>
          </button>
        ))}
      </div>
    </div>
  );
}

export interface EnableEncryptionDialogProps {
  open: boolean;
  onClose: () => void;
  onConfirm: () => Promise<void>;
}

export function EnableEncryptionDialog({ open, onClose, onConfirm }: EnableEncryptionDialogProps) {
  const { t } = useTranslation();
  const [busy, setBusy] = useState(false);
  const [failed, setFailed] = useState(false);
  useEffect(() => {
    if (open) setFailed(false);
  }, [open]);
  const confirm = async () => {
    setBusy(true);
    setFailed(false);
    try {
      await onConfirm();
      onClose();
    } catch {
      setFailed(true);
    } finally {
      setBusy(false);
    }
  };
  return (
    <Dialog
      open={open}
      onClose={busy ? undefined : onClose}
      role="alertdialog"
      title={t('chat.enable_encryption_title')}
      description={t('chat.enable_encryption_body')}
      actions={
        <>
          <Button variant="secondary" onClick={onClose} disabled={busy}>
            {t('common.cancel')}
          </Button>
          <Button onClick={confirm} loading={busy}>
            {t('chat.enable_encryption_confirm')}
          </Button>
        </>
      }
    >
      {failed && <Notice tone="danger">{t('chat.enable_encryption_failed')}</Notice>}
    </Dialog>
  );
}
