// Start of the web client. The order of these steps matters: globals and
// texts before anything renders, the reload guard before any lazy bundle.
import { createRoot } from 'react-dom/client';
import { publishUiGlobals } from './app/shared/platform/uiGlobals';
import { UI_CONFIG_CLASSES, setErrorBoundaryReporter } from './app/shared/ui';
import { captureException, initSentry } from './app/system/observability/reporting';
import { createLogger } from './app/system/observability/logger';
import { afterFirstPaint } from './app/system/client/lifecycle/afterFirstPaint';
import { loadFallbackSession } from './app/system/session/session';
import { sendSlidingRequestAtBoot } from './app/system/client/lifecycle/slidingSyncEarly';
import { App } from './app/pages/App';
import { preloadClientConfig } from './app/pages/ConfigLoader';
import { installPreloadErrorGuard } from './preloadGuard';
import { applyServiceWorkerPolicy } from './serviceWorkerPolicy';

const log = createLogger('Boot');

// 1. Texts: the English catalogue is compiled into the bundle, nothing to wait for.
// 2. React for app bundles.
publishUiGlobals();
// 3. Error reporting (off unless configured at build time).
initSentry();
// A part of the screen that failed to draw is logged and reported; the rest keeps working.
setErrorBoundaryReporter((error, { area }) => {
  log.error(`A part of the screen failed to draw (${area}):`, error);
  captureException(error);
});
// 4. One reload when a lazily loaded bundle fails to load.
installPreloadErrorGuard();
// 5. The toolkit's classes on the body.
document.body.classList.add(...UI_CONFIG_CLASSES);
// 6. Service workers.
applyServiceWorkerPolicy().catch((err: unknown) => log.warn('Service worker policy failed', err));

if (__VEYRA_TEST_HOOKS__) {
  void import('./testHooks').then((m) => m.installTestHooks());
}

// 7. The configuration and the stored session, read side by side before
// anything renders: the router waits for both before the first route.
preloadClientConfig();
const storedSession = loadFallbackSession();

// 8. Mount. With a stored session the first frame should be the chat list it
// left, not a splash that the list replaces a moment later: the first render
// waits for the session's read, which is quick (the splash shows if it is not).
const FIRST_RENDER_WAIT_MS = 150;
const mount = () => createRoot(document.getElementById('root')!).render(<App />);
void Promise.race([storedSession, new Promise((resolve) => setTimeout(resolve, FIRST_RENDER_WAIT_MS))]).then(mount, mount);

// 9. With a stored session every route leads to the messenger: once the frame
// that shows the stored chat list is on screen (loading the messenger's code
// and compiling the crypto engine would otherwise hold that frame back), load
// both while the configuration and the router are still on their way.
storedSession
  .then((session) => {
    if (session) afterFirstPaint(() => void import('./app/pages/client/warmup').then((m) => m.prepareMessenger()).catch(() => undefined));
    // On sliding sync the server prepares the chat list's first screen while all that loads.
    if (session) sendSlidingRequestAtBoot(session);
  })
  .catch(() => undefined);
