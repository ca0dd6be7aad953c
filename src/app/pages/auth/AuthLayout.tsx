import { Outlet } from 'react-router';
import { AuthFooter, AuthServerProvider } from '../../features/auth';
import { useUnauthenticatedTheme } from '../../system/state/settings/useTheme';
import './AuthLayout.css';

/** Frame of the signed-out screens; it owns the server choice and the connection to that server. */
export function AuthLayout() {
  useUnauthenticatedTheme();
  return (
    <AuthServerProvider>
      <main className="auth-layout">
        <div className="auth-layout__panel">
          <Outlet />
          <AuthFooter />
        </div>
      </main>
    </AuthServerProvider>
  );
}
