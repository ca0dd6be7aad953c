import { Outlet } from 'react-router';
import { useUnauthenticatedTheme } from '../../system/state/settings/useTheme';
import './AuthLayout.css';

/** Frame of the signed-out screens. */
export function AuthLayout() {
  useUnauthenticatedTheme();
  return (
    <main className="auth-layout">
      <div className="auth-layout__panel">
        <Outlet />
      </div>
    </main>
  );
}
