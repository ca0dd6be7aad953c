// Parts of the messenger that the first screen does not draw load with their
// first use: a place filled by a lazily loaded component shows `fallback`
// (nothing by default) until its code has arrived. A chunk that fails to load
// throws into the place's error boundary, like any other fault of the place.
import { lazy, Suspense, type ComponentType, type ReactNode } from 'react';

// eslint-disable-next-line @typescript-eslint/no-explicit-any
export function lazyPlace<P extends Record<string, any>>(load: () => Promise<ComponentType<P>>, fallback: ReactNode = null): ComponentType<P> {
  const Lazy = lazy(() => load().then((component) => ({ default: component })));
  function LazyPlace(props: P) {
    return (
      <Suspense fallback={fallback}>
        {/* eslint-disable-next-line @typescript-eslint/no-explicit-any */}
        <Lazy {...(props as any)} />
      </Suspense>
    );
  }
  return LazyPlace;
}
