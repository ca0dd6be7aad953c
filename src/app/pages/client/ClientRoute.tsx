import { useTranslation } from '../../shared/i18n';
import { SplashScreen } from '../../shared/ui';
import { useAuthenticatedTheme } from '../../system/state/settings/useTheme';

/**
 * The messenger route, loaded lazily as its own bundle. This stand-in shows
 * the start splash until the messenger itself lands here.
 */
export default function ClientRoute() {
  useAuthenticatedTheme();
  const { t } = useTranslation();
  return (
    <div data-testid="client-route" style={{ height: '100%' }}>
      <SplashScreen message={t('common.starting_secure_session')} messageDelayMs={50} />
    </div>
  );
}
