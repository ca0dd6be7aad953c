import { lazy, Suspense } from 'react';
import { createBrowserRouter, createHashRouter, Outlet, redirect, type RouteObject } from 'react-router';
import type { ClientConfig } from '../shared/config/clientConfig';
import { setAfterLoginRedirectPath } from '../shared/routes/afterLoginRedirect';
import { loginSearchParams, resetPasswordSearchParams } from '../shared/routes/paths';
import { loadFallbackSession } from '../system/session/session';
import { AuthLayout } from './auth/AuthLayout';
import { LoginPage } from './auth/LoginPage';
import { ResetPasswordPage } from './auth/ResetPasswordPage';
import { authRedirect, clientRedirect, hashUnderBasename, returnPathFor, rootRedirect, unknownPathRedirect } from './routeRules';
import { StartupSplash } from './startup/StartupSplash';

// The messenger is its own bundle: the login screens never load the Matrix
// client library or any messenger code.
// Its texts come with it and are registered before it renders.
const ClientRoute = lazy(() =>
  Promise.all([import('./client/ClientRoute'), import('../shared/i18n/messengerTexts')]).then(([route]) => route),
);

const hasSession = async () => (await loadFallbackSession()) !== null;

export function buildRoutes(): RouteObject[] {
  const messenger = (
    <Suspense fallback={<StartupSplash />}>
      <ClientRoute />
    </Suspense>
  );
  return [
    {
      id: 'root',
      element: <Outlet />,
      hydrateFallbackElement: <StartupSplash />,
      children: [
        {
          path: '/',
          element: <StartupSplash />,
          loader: async () => {
            const session = await hasSession();
            if (!session) setAfterLoginRedirectPath(returnPathFor(window.location.href, document.baseURI));
            return redirect(rootRedirect(session));
          },
        },
        {
          id: 'auth',
          element: <AuthLayout />,
          loader: async () => {
            const target = authRedirect(await hasSession());
            return target ? redirect(target) : null;
          },
          children: [
            { path: 'login', element: <LoginPage />, loader: ({ request }) => loginSearchParams(new URL(request.url).searchParams) },
            {
              path: 'reset-password',
              element: <ResetPasswordPage />,
              loader: ({ request }) => resetPasswordSearchParams(new URL(request.url).searchParams),
            },
          ],
        },
        {
          path: 'im/*',
          loader: async () => {
            const target = clientRedirect(await hasSession());
            return target ? redirect(target) : null;
          },
          element: messenger,
        },
        {
          // Apps link to each other with "/webapp/<id>?name=…&url=…". The
          // messenger reads that address itself and then replaces it with
          // "/im", so the route must render it rather than redirect.
          path: 'webapp/*',
          loader: async () => {
            const session = await hasSession();
            if (!session) setAfterLoginRedirectPath(returnPathFor(window.location.href, document.baseURI));
            const target = clientRedirect(session);
            return target ? redirect(target) : null;
          },
          element: messenger,
        },
        {
          path: '*',
          element: <StartupSplash />,
          loader: async () => redirect(unknownPathRedirect(await hasSession())),
        },
      ],
    },
  ];
}

export type AppRouter = ReturnType<typeof createBrowserRouter>;

/** History routing at "/", or hash routing under the configured basename. */
export function createAppRouter(config: ClientConfig): AppRouter {
  const routes = buildRoutes();
  if (config.routing?.hash) {
    const basename = config.routing.basename || '/';
    const hash = hashUnderBasename(window.location.hash, basename);
    if (hash !== null) window.history.replaceState(window.history.state, '', hash);
    return createHashRouter(routes, { basename });
  }
  return createBrowserRouter(routes, { basename: '/' });
}
