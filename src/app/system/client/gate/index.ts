export { createHomeserverFetch, isHomeserverUrl, requestUrl, type FetchFn, type HomeserverFetchOptions } from './homeserverFetch';
export {
  RateLimitGate,
  getPageRateLimitGate,
  realClock,
  rawRateLimitWaitMs,
  clampRateLimitWaitMs,
  gateStateAfterRateLimit,
  RATE_LIMIT_MIN_WAIT_MS,
  RATE_LIMIT_MAX_WAIT_MS,
  RATE_LIMIT_DEFAULT_WAIT_MS,
  type GateClock,
  type GateState,
  type RateLimitHints,
} from './rateLimitGate';
