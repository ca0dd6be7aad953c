// Above the composer when messages of this encrypted room cannot be read:
// an offer to enter the recovery key, or, once the key is here and a
// restore ran, a note that some keys were never backed up.
import { KeyRound, ShieldAlert } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { Button, Icon, cx } from '../../shared/ui';

export interface DecryptionBannerProps {
  kind: 'banner' | 'note';
  /** Toggles the recovery-key form (absent while there is none). */
  onEnterKey?: () => void;
  onDismiss: () => void;
}

export function DecryptionBanner({ kind, onEnterKey, onDismiss }: DecryptionBannerProps) {
  const { t } = useTranslation();
  return (
    <div className={cx('vy-utd-banner', `vy-utd-banner--${kind}`)} role="status" data-testid="decryption-banner">
      <Icon icon={kind === 'banner' ? KeyRound : ShieldAlert} size={18} className="vy-utd-banner__icon" />
      <span className="vy-utd-banner__text">{kind === 'banner' ? t('chat.decryption_banner') : t('chat.unrecoverable_note')}</span>
      {kind === 'banner' && onEnterKey && (
        <Button size="sm" onClick={onEnterKey}>
          {t('chat.enter_key')}
        </Button>
      )}
      {kind === 'note' && (
        <Button size="sm" variant="secondary" onClick={onDismiss}>
          {t('chat.dismiss')}
        </Button>
      )}
    </div>
  );
}
