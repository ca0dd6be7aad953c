import { useAuthenticatedTheme } from '../../system/state/settings/useTheme';
import { PageIM } from '../im/PageIM';
import { ClientRoot } from './ClientRoot';
import { CrashBoundary } from './CrashBoundary';

/**
 * The messenger route ("/im"), loaded lazily as its own bundle. From the
 * outside in: the authenticated theme, the crash boundary, the client root
 * (start-up and the running client), then the messenger screen.
 */
export default function ClientRoute() {
  useAuthenticatedTheme();
  return (
    <div data-testid="client-route" style={{ height: '100%' }}>
      <CrashBoundary>
        <ClientRoot>
          <PageIM />
        </ClientRoot>
      </CrashBoundary>
    </div>
  );
}
