// Test-only: drives the in-app authentication with the page's running client,
// built in only with VEYRA_TEST_HOOKS=1 (browser tests). It mounts its own
// root, since the screens that will host the prompt are not part of this.
import { createRoot } from 'react-dom/client';
import { authDataFromError, makeUIAAction } from './makeUIAAction';
import { UIAPrompt } from './UIAPrompt';
import type { AuthDict } from './types';

/** The few calls of the running Matrix client this needs. */
interface DeviceClient {
  deleteDevice(deviceId: string, auth?: AuthDict): Promise<unknown>;
  getUserId(): string | null;
  getHomeserverUrl(): string;
}

export interface UIATestHooks {
  /** Deletes a device through the running client; settles with "done", "no authentication asked" or "rejected: …". */
  deleteDevice(deviceId: string): Promise<string>;
}

async function deleteDevice(deviceId: string): Promise<string> {
  const client = (window as unknown as { __veyraClient?: DeviceClient }).__veyraClient;
  if (!client) throw new Error('no running client');
  const perform = (auth?: AuthDict) => client.deleteDevice(deviceId, auth);
  let first;
  try {
    await perform();
    return 'no authentication asked';
  } catch (err) {
    first = authDataFromError(err);
    if (!first) throw err;
  }
  const authData = first;
  return new Promise((resolve) => {
    const host = document.createElement('div');
    document.body.append(host);
    const root = createRoot(host);
    const finish = (outcome: string) => {
      root.unmount();
      host.remove();
      resolve(outcome);
    };
    const action = makeUIAAction(
      authData,
      perform,
      () => finish('done'),
      (error) => finish(`rejected: ${error instanceof Error ? error.message : String(error)}`),
    );
    root.render(
      <UIAPrompt action={action} userId={client.getUserId() ?? ''} baseUrl={client.getHomeserverUrl()} unsupported={<p role="alert">unsupported</p>} />,
    );
  });
}

/** Adds `uia` to the page's test hooks once they exist (they are installed asynchronously at start). */
export function installUIATestHooks(): void {
  const attach = () => {
    const hooks = (window as unknown as { __veyraTest?: Record<string, unknown> }).__veyraTest;
    if (!hooks) {
      setTimeout(attach, 50);
      return;
    }
    hooks.uia = { deleteDevice } satisfies UIATestHooks;
  };
  attach();
}
