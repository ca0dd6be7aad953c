// Test-only hooks, built in only with VEYRA_TEST_HOOKS=1: run the gate's
// check on demand, and, inside the desktop shell under test, take steps from
// the test driver (which cannot reach into WebKitGTK the way Playwright
// reaches into Chromium).
import type { UpdateGate } from './updateGate';

const DRIVER_PARAM = 'veyraDriver';
const DRIVER_KEY = 'veyra_test_driver';

export interface AppUpdateTestHooks {
  check(): ReturnType<UpdateGate['check']>;
  state(): ReturnType<UpdateGate['store']['getState']>;
}

declare module '../../../testHooks' {
  interface VeyraTestHooks {
    appUpdate?: AppUpdateTestHooks;
  }
}

/**
 * Asks the driver at `control` for one step at a time (a long poll), runs it
 * as the body of an async function and posts the outcome back.
 */
async function runDriver(control: string): Promise<void> {
  // A step that wants another address names it here; the page goes there once
  // the step's answer is posted, and takes no further step.
  const page = window as unknown as { __veyraDriverGoTo?: string };
  for (;;) {
    let job: { id: number; code: string } | null = null;
    try {
      const answer = await fetch(`${control}/next`, { method: 'POST' });
      if (answer.status === 200) job = (await answer.json()) as { id: number; code: string };
    } catch {
      await new Promise((resolve) => setTimeout(resolve, 250));
    }
    if (!job) continue;
    let reply: { id: number; ok: boolean; value?: unknown; error?: string };
    try {
      // eslint-disable-next-line @typescript-eslint/no-implied-eval
      const step = new Function(`return (async () => {\n${job.code}\n})();`) as () => Promise<unknown>;
      reply = { id: job.id, ok: true, value: await step() };
    } catch (error) {
      reply = { id: job.id, ok: false, error: error instanceof Error ? `${error.message}\n${error.stack ?? ''}` : String(error) };
    }
    await fetch(`${control}/reply`, { method: 'POST', body: JSON.stringify(reply) }).catch(() => undefined);
    if (page.__veyraDriverGoTo) {
      window.location.assign(page.__veyraDriverGoTo);
      return;
    }
  }
}

export function installAppUpdateTestHooks(gate: UpdateGate, startSearch: string): void {
  const hooks: AppUpdateTestHooks = { check: () => gate.check(), state: () => gate.store.getState() };
  const target = window as unknown as { __veyraTest?: Record<string, unknown> };
  target.__veyraTest = Object.assign(target.__veyraTest ?? {}, { appUpdate: hooks });

  // The driver's address survives the page's own navigations (login → messenger).
  const fromUrl = new URLSearchParams(startSearch).get(DRIVER_PARAM);
  if (fromUrl) sessionStorage.setItem(DRIVER_KEY, fromUrl);
  const control = fromUrl ?? sessionStorage.getItem(DRIVER_KEY);
  if (control && /^http:\/\/127\.0\.0\.1:\d+$/.test(control)) void runDriver(control);
}
