// Starts every installed provider app in the background, so it can register
// its panels and rail items: 1,500 ms after the messenger appears (the wait
// starts over while the list still changes), then in step with the list. The
// app runtime itself loads only when there is a provider app to run.
import { lazy, Suspense, useEffect, useMemo, useState } from 'react';
import { useStore } from 'zustand';
import { installedAppsRegistry, providerAppIds } from '../../system/veyrasys-core';

export const PROVIDER_START_DELAY_MS = 1500;

const HiddenProviderInstances = lazy(() => import('./HiddenProviderInstances'));

/** The provider apps to run, as a stable list. */
export function useProviderAppIds(): string[] {
  const apps = useStore(installedAppsRegistry, (s) => s.apps);
  const archived = useStore(installedAppsRegistry, (s) => s.archivedAppIds);
  const key = providerAppIds(apps, archived).join('\n');
  return useMemo(() => (key === '' ? [] : key.split('\n')), [key]);
}

/** False until the list has stayed unchanged for `delayMs` once; true from then on. */
export function useStartAfterQuiet(listKey: string, delayMs: number): boolean {
  const [started, setStarted] = useState(false);
  useEffect(() => {
    if (started) return;
    const timer = setTimeout(() => setStarted(true), delayMs);
    return () => clearTimeout(timer);
  }, [listKey, started, delayMs]);
  return started;
}

export function ProviderAppsAutoLoader({ delayMs = PROVIDER_START_DELAY_MS }: { delayMs?: number }) {
  const ids = useProviderAppIds();
  const started = useStartAfterQuiet(ids.join('\n'), delayMs);
  if (!started || ids.length === 0) return null;
  return (
    <Suspense fallback={null}>
      <HiddenProviderInstances ids={ids} />
    </Suspense>
  );
}
