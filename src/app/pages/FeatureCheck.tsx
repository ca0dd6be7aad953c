import { useEffect, useState, type ReactNode } from 'react';
import { DatabaseZap } from 'lucide-react';
import { useTranslation } from '../shared/i18n';
import { Icon, SplashDialog, Text, TextLink } from '../shared/ui';
import { loadFallbackSession } from '../system/session/session';
import { checkIndexedDBSupport, INDEXEDDB_DOCS_URL } from './featureCheck';

/** Renders the client unless the browser lacks a feature it cannot run without. */
export function FeatureCheck({ children }: { children: ReactNode }) {
  const { t } = useTranslation();
  const [supported, setSupported] = useState<boolean | null>(null);
  useEffect(() => {
    let live = true;
    // After the stored session has been read: the check's own database would
    // otherwise queue in IndexedDB beside that read, which the start waits for.
    void loadFallbackSession()
      .catch(() => null)
      .then(() => checkIndexedDBSupport())
      .then((ok) => live && setSupported(ok));
    return () => {
      live = false;
    };
  }, []);

  if (supported === false) {
    return (
      <SplashDialog title={t('error.missing_browser_feature')} tone="danger" media={<Icon icon={DatabaseZap} size={40} />}>
        <Text as="p" tone="muted">
          {t('error.indexeddb_unsupported')}
        </Text>
        <TextLink href={INDEXEDDB_DOCS_URL} external>
          {t('error.what_is_indexeddb')}
        </TextLink>
      </SplashDialog>
    );
  }
  return <>{children}</>;
}
