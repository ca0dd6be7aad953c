import { useQuery } from '@tanstack/react-query';
import type { BrowserApi } from './api';
import { COUNTRIES_FRESH_MS } from './config';

/** The pool's countries, fresh for five minutes. */
export function useCountries(api: Pick<BrowserApi, 'fetchBrowserCountries'>) {
  return useQuery({ queryKey: ['anon-browser', 'countries'], queryFn: () => api.fetchBrowserCountries(), staleTime: COUNTRIES_FRESH_MS });
}
