// The store's catalogue, categories, recommendations and community web apps,
// cached for five minutes and retried three times (1 s, 2 s, 4 s) before the
// screen shows its error.
import { useQuery } from '@tanstack/react-query';
import { fetchApps, fetchCategories, fetchCommunityWebApps, fetchRecommendedApps } from '../../system/veyrasys-core';
import { RECOMMENDED_LIMIT } from './rules';

export const CATALOGUE_FRESH_MS = 300_000;
export const catalogueRetryDelay = (attempt: number) => Math.min(1000 * 2 ** attempt, 30_000);

export const catalogueQueryOptions = { staleTime: CATALOGUE_FRESH_MS, retry: 3, retryDelay: catalogueRetryDelay, refetchOnWindowFocus: true } as const;

export function useCatalogue() {
  return useQuery({ queryKey: ['veyrasys', 'app-store', 'apps'], queryFn: fetchApps, ...catalogueQueryOptions });
}

export function useCategories() {
  return useQuery({ queryKey: ['veyrasys', 'app-store', 'categories'], queryFn: fetchCategories, ...catalogueQueryOptions });
}

export function useRecommended(limit = RECOMMENDED_LIMIT) {
  return useQuery({ queryKey: ['veyrasys', 'app-store', 'recommended', { limit }], queryFn: () => fetchRecommendedApps(limit), ...catalogueQueryOptions });
}

export function useCommunityWebApps() {
  return useQuery({ queryKey: ['veyrasys', 'app-store', 'web-apps'], queryFn: () => fetchCommunityWebApps(), ...catalogueQueryOptions });
}
