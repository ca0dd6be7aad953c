// Test-only window hooks, built in only with VEYRA_TEST_HOOKS=1 (the browser
// test stack sets it). Production builds never contain this module.
import * as secureStorage from './app/system/session/secureStorage';
import * as session from './app/system/session/session';

export interface VeyraTestHooks {
  secureStorage: typeof secureStorage;
  session: typeof session;
}

declare global {
  interface Window {
    __veyraTest?: VeyraTestHooks;
  }
}

export function installTestHooks(): void {
  // Other modules may have added their own hooks already.
  window.__veyraTest = Object.assign(window.__veyraTest ?? {}, { secureStorage, session });
}
