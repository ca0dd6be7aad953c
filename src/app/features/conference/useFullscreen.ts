// The platform's full-screen mode for one element, tracked by its change signal.
import { useCallback, useEffect, useState, type RefObject } from 'react';

export function useElementFullscreen(ref: RefObject<HTMLElement | null>) {
  const [isFullscreen, setFullscreen] = useState(false);
  useEffect(() => {
    const onChange = () => setFullscreen(document.fullscreenElement !== null && document.fullscreenElement === ref.current);
    document.addEventListener('fullscreenchange', onChange);
    return () => document.removeEventListener('fullscreenchange', onChange);
  }, [ref]);
  const exit = useCallback(async () => {
    if (document.fullscreenElement) await document.exitFullscreen().catch(() => undefined);
  }, []);
  const toggle = useCallback(async () => {
    if (document.fullscreenElement) await exit();
    else await ref.current?.requestFullscreen?.().catch((error: unknown) => console.warn('[Calls] Full screen refused:', error));
  }, [ref, exit]);
  return { isFullscreen, toggle, exit };
}
