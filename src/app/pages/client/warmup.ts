import { ensureCryptoEngineReady } from '../../system/crypto/cryptoEngine';

/**
 * Runs in the background at start when a session is stored, so the messenger
 * finds slow start-up work (compiling the crypto engine) already done. Loaded
 * as its own bundle; failures are ignored because the messenger repeats the
 * work when it starts.
 */
export async function warmUpClient(): Promise<void> {
  await ensureCryptoEngineReady();
}

/**
 * Runs while a login request is on its way: fetches the messenger's bundle
 * and its texts and compiles the crypto engine, which the messenger would
 * otherwise only start on once the login has answered. Failures are ignored:
 * the messenger's route loads them again.
 */
export function prepareMessenger(): void {
  void import('./ClientRoute').catch(() => undefined);
  void import('../../shared/i18n/messengerTexts').catch(() => undefined);
  void warmUpClient().catch(() => undefined);
}
