import { useCallback, useEffect, useState, type ReactNode } from 'react';
import { FileWarning } from 'lucide-react';
import type { ClientConfig } from '../shared/config/clientConfig';
import { useTranslation } from '../shared/i18n';
import { Button, Icon, SplashDialog, Text } from '../shared/ui';
import { loadClientConfig } from './loadClientConfig';
import { StartupSplash } from './startup/StartupSplash';

type LoadState =
  | { status: 'loading' }
  | { status: 'failed'; error: unknown }
  | { status: 'ready'; config: ClientConfig };

// One load per page: a remount (or a second render pass) reuses the answer.
let pageLoad: Promise<ClientConfig> | null = null;

function loadOnce(): Promise<ClientConfig> {
  pageLoad ??= loadClientConfig();
  return pageLoad;
}

/**
 * Starts loading the configuration before anything renders, so that it
 * arrives while the page draws its first frame; `ConfigLoader` takes the
 * answer (or the failure) from there.
 */
export function preloadClientConfig(): void {
  loadOnce().catch(() => undefined);
}

const errorMessage = (error: unknown) => (error instanceof Error && error.message ? error.message : null);

/** Loads "/config.json" and hands it to `children`; a failure may be retried or skipped. */
export function ConfigLoader({ children }: { children: (config: ClientConfig) => ReactNode }) {
  const { t } = useTranslation();
  const [state, setState] = useState<LoadState>({ status: 'loading' });

  const load = useCallback(() => {
    let live = true;
    setState({ status: 'loading' });
    loadOnce().then(
      (config) => live && setState({ status: 'ready', config }),
      (error: unknown) => {
        pageLoad = null; // let "Retry" ask again
        if (live) setState({ status: 'failed', error });
      },
    );
    return () => {
      live = false;
    };
  }, []);

  useEffect(() => load(), [load]);

  if (state.status === 'ready') return <>{children(state.config)}</>;
  // The start-up screen, which draws the stored chat list as soon as the session is read.
  if (state.status === 'loading') return <StartupSplash />;
  const detail = errorMessage(state.error);
  return (
    <SplashDialog
      title={t('error.config_load_failed')}
      tone="danger"
      media={<Icon icon={FileWarning} size={40} />}
      actions={
        <>
          <Button variant="secondary" onClick={() => setState({ status: 'ready', config: {} })}>
            {t('common.continue')}
          </Button>
          <Button variant="primary" onClick={load} data-autofocus>
            {t('common.retry')}
          </Button>
        </>
      }
    >
      {detail && (
        <Text as="p" tone="muted">
          {detail}
        </Text>
      )}
    </SplashDialog>
  );
}
