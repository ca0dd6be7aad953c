import { MoreHorizontal } from 'lucide-react';
import type { MatrixClient } from 'matrix-js-sdk';
import { useEffect, useRef, useState } from 'react';
import { InitialSyncProgressLine } from './InitialSyncProgressLine';
import { useTranslation } from '../../shared/i18n';
import { Button, IconButton, Menu, MenuItem, SplashScreen } from '../../shared/ui';
import { clearCacheAndReload, clearLoginData, logoutClient } from '../../system/client/lifecycle/logout';
import { createLogger } from '../../system/observability/logger';
import type { StartupPicture } from '../../system/state/rooms/listPreviewReader';
import { StartupListPreview } from '../../widgets/startup-list-preview';
import { SLOW_START_MS, type SlowStartReason } from './clientRootController';

const log = createLogger('ClientRoot');

/** Status lines of a start that takes long, by the time since the splash appeared. */
export const SPLASH_MESSAGES: readonly { afterMs: number; key: string }[] = [
  { afterMs: 0, key: 'common.starting_secure_session' },
  { afterMs: 5000, key: 'common.establishing_encrypted_channels' },
  { afterMs: 10000, key: 'common.syncing_your_data' },
];
export const SPLASH_MESSAGE_FADE_IN_MS = 50;

export function splashMessageKey(elapsedMs: number): string {
  let key = SPLASH_MESSAGES[0].key;
  for (const message of SPLASH_MESSAGES) if (elapsedMs >= message.afterMs) key = message.key;
  return key;
}

function useSplashMessageKey(): string {
  const [elapsed, setElapsed] = useState(0);
  useEffect(() => {
    const timers = SPLASH_MESSAGES.filter((m) => m.afterMs > 0).map((m) => setTimeout(() => setElapsed(m.afterMs), m.afterMs));
    return () => timers.forEach(clearTimeout);
  }, []);
  return splashMessageKey(elapsed);
}

function SplashOptions({ client }: { client: MatrixClient | null }) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const anchor = useRef<HTMLButtonElement>(null);
  const run = (what: string, work: () => Promise<void>) => {
    setOpen(false);
    work().catch((error: unknown) => log.error(`${what} failed:`, error));
  };
  return (
    <>
      <IconButton ref={anchor} icon={MoreHorizontal} label={t('common.more')} aria-haspopup="menu" aria-expanded={open} onClick={() => setOpen((o) => !o)} />
      <Menu open={open} onClose={() => setOpen(false)} anchorRef={anchor} label={t('common.more')} placement="bottom-end">
        {client && <MenuItem onSelect={() => run('Clear cache and reload', () => clearCacheAndReload(client))}>{t('common.clear_cache_and_reload')}</MenuItem>}
        <MenuItem tone="danger" onSelect={() => run('Logout', () => (client ? logoutClient(client) : clearLoginData()))}>
          {t('common.logout')}
        </MenuItem>
      </Menu>
    </>
  );
}

/** The explanation a long start shows, by what it waits for. */
export const SLOW_START_TEXT_KEYS: Readonly<Record<SlowStartReason, string>> = {
  'local-database': 'common.slow_start_local_database',
  encryption: 'common.slow_start_encryption',
  server: 'common.slow_start_server',
  'server-unreachable': 'common.slow_start_server_unreachable',
};

function useElapsedPast(ms: number): boolean {
  const [past, setPast] = useState(false);
  useEffect(() => {
    const timer = setTimeout(() => setPast(true), ms);
    return () => clearTimeout(timer);
  }, [ms]);
  return past;
}

/** Says what a long start waits for and what the user can do about it, instead of spinning on in silence. */
function SlowStartNotice({ reason, client }: { reason: SlowStartReason; client: MatrixClient | null }) {
  const { t } = useTranslation();
  return (
    <div className="vy-splash__slow" role="alert" data-testid="client-slow-start">
      <p className="vy-splash__slow-title">{t('common.slow_start_title')}</p>
      <p className="vy-splash__slow-text">{t(SLOW_START_TEXT_KEYS[reason])}</p>
      <div className="vy-splash__slow-actions">
        <Button variant="primary" onClick={() => window.location.reload()}>
          {t('common.reload')}
        </Button>
        <Button
          variant="ghost"
          onClick={() => (client ? logoutClient(client) : clearLoginData()).catch((error: unknown) => log.error('Logout failed:', error))}
        >
          {t('common.logout')}
        </Button>
      </div>
    </div>
  );
}

/**
 * The splash while the client starts, with the options menu in the corner;
 * with a picture of the chat list kept from the last run, that list instead.
 */
export function LoadingSplash({
  client,
  slowReason = null,
  preview = null,
}: {
  client: MatrixClient | null;
  slowReason?: SlowStartReason | null;
  preview?: StartupPicture | null;
}) {
  const { t } = useTranslation();
  const key = useSplashMessageKey();
  const slow = useElapsedPast(SLOW_START_MS);
  if (preview) {
    return (
      <div data-testid="client-loading" style={{ height: '100%' }}>
        <StartupListPreview section={preview.section} rows={preview.rows} corner={<SplashOptions client={client} />}>
          {slow && slowReason && <SlowStartNotice reason={slowReason} client={client} />}
        </StartupListPreview>
      </div>
    );
  }
  return (
    <div data-testid="client-loading" style={{ height: '100%' }}>
      <SplashScreen message={t(key)} messageDelayMs={SPLASH_MESSAGE_FADE_IN_MS} corner={<SplashOptions client={client} />}>
        <InitialSyncProgressLine />
        {slow && slowReason && <SlowStartNotice reason={slowReason} client={client} />}
      </SplashScreen>
    </div>
  );
}
