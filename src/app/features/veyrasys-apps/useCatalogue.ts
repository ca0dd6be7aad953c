// The store's catalogue and categories, cached for five minutes and retried
// three times (1 s, 2 s, 4 s) before the screen shows its error.
import { useQuery } from '@tanstack/react-query';
import { fetchApps, fetchCategories } from '../../system/veyrasys-core';

export const CATALOGUE_FRESH_MS = 300_000;
export const catalogueRetryDelay = (attempt: number) => Math.min(1000 * 2 ** attempt, 30_000);

const common = { staleTime: CATALOGUE_FRESH_MS, retry: 3, retryDelay: catalogueRetryDelay, refetchOnWindowFocus: true } as const;

export function useCatalogue() {
  return useQuery({ queryKey: ['veyrasys', 'app-store', 'apps'], queryFn: fetchApps, ...common });
}

export function useCategories() {
  return useQuery({ queryKey: ['veyrasys', 'app-store', 'categories'], queryFn: fetchCategories, ...common });
}
