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
