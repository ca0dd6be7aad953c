import { useCallback, useEffect, useState } from 'react';
import { createLogger } from '../../system/observability/logger';
import { COPIED_TICK_MS } from './rules';

const log = createLogger('Profile');

/** Copies text; the returned id shows a tick for 2 seconds. */
export function useCopied(): { copied: string | null; copy: (id: string, text: string) => void } {
  const [copied, setCopied] = useState<string | null>(null);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(null), COPIED_TICK_MS);
    return () => clearTimeout(timer);
  }, [copied]);
  const copy = useCallback((id: string, text: string) => {
    if (!navigator.clipboard) {
      log.warn('Copying is not available here');
      return;
    }
    navigator.clipboard.writeText(text).then(
      () => setCopied(id),
      (error: unknown) => log.warn('Copying failed:', error),
    );
  }, []);
  return { copied, copy };
}
