import { useEffect, useRef, useState } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import QRCode from 'qrcode';
import { Check, Copy, Download } from 'lucide-react';
import { avatarUrlFromMxc, ownDisplayName, useOwnProfile } from '../../entities/room';
import { MATRIX_LINK_BASE } from '../../shared/config/endpoints';
import { useTranslation } from '../../shared/i18n';
import { Avatar, Button, Icon } from '../../shared/ui';
import { useAuthenticatedMedia } from '../../system/matrix';
import { createLogger } from '../../system/observability/logger';
import { profileLink, QR_SAVE_SCALE, QR_SIZE, qrFileName } from './rules';
import { useCopied } from './useCopied';
import './profile.css';

const log = createLogger('Profile');

const QR_OPTIONS = { errorCorrectionLevel: 'M' as const, margin: 0, color: { dark: '#000000', light: '#ffffff' } };

/** Draws the code at three times its size on a white background and downloads it. */
async function saveQrImage(link: string, fileName: string): Promise<void> {
  const size = QR_SIZE * QR_SAVE_SCALE;
  const border = Math.round(size / 12);
  const code = document.createElement('canvas');
  await QRCode.toCanvas(code, link, { ...QR_OPTIONS, width: size });
  const image = document.createElement('canvas');
  image.width = size + 2 * border;
  image.height = size + 2 * border;
  const context = image.getContext('2d');
  if (!context) throw new Error('no 2D canvas');
  context.fillStyle = '#ffffff';
  context.fillRect(0, 0, image.width, image.height);
  context.drawImage(code, border, border, size, size);
  const blob = await new Promise<Blob | null>((resolve) => image.toBlob(resolve, 'image/png'));
  if (!blob) throw new Error('the image could not be encoded');
  const url = URL.createObjectURL(blob);
  const anchor = document.createElement('a');
  anchor.href = url;
  anchor.download = fileName;
  document.body.append(anchor);
  anchor.click();
  anchor.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10_000);
}

/** "My QR Code": the profile link as a QR code, to copy or save. */
export function QrCodePage({ client, linkBase = MATRIX_LINK_BASE }: { client: MatrixClient; linkBase?: string }) {
  const { t } = useTranslation();
  const profile = useOwnProfile(client);
  const name = ownDisplayName(profile, t('profile.user_fallback'));
  const avatarUrl = useAuthenticatedMedia(client, avatarUrlFromMxc(client, profile.avatarMxc, 80));
  const link = profileLink(linkBase, profile.userId);
  const canvas = useRef<HTMLCanvasElement>(null);
  const { copied, copy } = useCopied();
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (!canvas.current) return;
    QRCode.toCanvas(canvas.current, link, { ...QR_OPTIONS, width: QR_SIZE }).catch((failure: unknown) => log.warn('Drawing the QR code failed:', failure));
  }, [link]);

  const save = () => {
    setError(null);
    saveQrImage(link, qrFileName(name)).catch((failure: unknown) => {
      log.warn('Saving the QR code failed:', failure);
      setError(t('profile.qr_save_failed'));
    });
  };

  return (
    <div className="vy-profile-page vy-qr">
      <Avatar name={name} src={avatarUrl} size={80} decorative />
      <h2 className="vy-profile-page__name">{name}</h2>
      <p className="vy-profile-page__id">{profile.userId}</p>
      <canvas ref={canvas} className="vy-qr__code" width={QR_SIZE} height={QR_SIZE} role="img" aria-label={t('profile.qr_label', { link })} data-testid="profile-qr" />
      <p className="vy-profile-page__hint">{t('profile.qr_hint')}</p>
      <div className="vy-profile-page__actions">
        <Button variant="secondary" before={<Icon icon={copied === 'link' ? Check : Copy} size={16} />} onClick={() => copy('link', link)}>
          {copied === 'link' ? t('profile.copied') : t('profile.copy_link')}
        </Button>
        <Button before={<Icon icon={Download} size={16} />} onClick={save}>
          {t('profile.save')}
        </Button>
      </div>
      {error && (
        <p className="vy-edit-profile__error" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}
