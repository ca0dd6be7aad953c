import { MoreHorizontal } from 'lucide-react';
import type { MatrixClient } from 'matrix-js-sdk';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from '../../shared/i18n';
import { IconButton, Menu, MenuItem, SplashScreen } from '../../shared/ui';
import { clearCacheAndReload, clearLoginData, logoutClient } from '../../system/client/lifecycle/logout';
import { createLogger } from '../../system/observability/logger';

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

/** The splash while the client starts, with the options menu in the corner. */
export function LoadingSplash({ client }: { client: MatrixClient | null }) {
  const { t } = useTranslation();
  const key = useSplashMessageKey();
  return (
    <div data-testid="client-loading" style={{ height: '100%' }}>
      <SplashScreen message={t(key)} messageDelayMs={SPLASH_MESSAGE_FADE_IN_MS} corner={<SplashOptions client={client} />} />
    </div>
  );
}
