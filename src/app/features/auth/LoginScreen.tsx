import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router';
import { useClientConfig } from '../../shared/config/ClientConfigContext';
import { useTranslation } from '../../shared/i18n';
import { LOGIN_PATH, withSearch } from '../../shared/routes/paths';
import { Card, Notice, TextLink } from '../../shared/ui';
import { AuthBrand, AuthConnectionGate, AuthSeal, ServerChoice } from './AuthParts';
import { useAuthServer } from './AuthServerContext';
import { ClearDataLink } from './ClearDataLink';
import { PasswordLoginForm } from './PasswordLoginForm';
import { takePageLoginToken } from './rules';
import { TokenLogin } from './TokenLogin';

export interface LoginScreenProps {
  username?: string;
  email?: string;
  loginToken?: string;
}

/**
 * With hash routing a token handed over in the page's own query would be
 * invisible to the router: move it into the route.
 */
function useHashModeLoginToken(): boolean {
  const config = useClientConfig();
  const navigate = useNavigate();
  const hashMode = Boolean(config.routing?.hash);
  const [moving, setMoving] = useState(() => hashMode && takePageLoginToken(window.location.href) !== null);
  useEffect(() => {
    if (!hashMode) return;
    const found = takePageLoginToken(window.location.href);
    if (!found) return;
    window.history.replaceState(window.history.state, '', found.cleanHref);
    void Promise.resolve(navigate(withSearch(LOGIN_PATH, { loginToken: found.token }), { replace: true })).finally(() => setMoving(false));
  }, [hashMode, navigate]);
  return moving;
}

export function LoginScreen({ username, email, loginToken }: LoginScreenProps) {
  const { t } = useTranslation();
  const { baseUrl, serverName } = useAuthServer();
  const movingToken = useHashModeLoginToken();

  return (
    <Card elevation="raised" padding={7} className="auth-card" data-testid="login-screen">
      <AuthBrand />
      <h2 className="auth-heading">{t('auth.sign_in')}</h2>
      <ServerChoice />
      <AuthConnectionGate>
        {(flows) =>
          movingToken ? null : (
            <>
              {flows.token && loginToken && <TokenLogin token={loginToken} />}
              {flows.password ? (
                <PasswordLoginForm initialUser={username ?? email} />
              ) : (
                <Notice tone="warning">{t('auth.password_login_unsupported', { server: serverName })}</Notice>
              )}
            </>
          )
        }
      </AuthConnectionGate>
      <AuthSeal />
      <div className="auth-links">
        <span>
          {t('auth.no_account')}{' '}
          <TextLink href={`${baseUrl}/register`} external>
            {t('auth.register')}
          </TextLink>
        </span>
        <ClearDataLink />
      </div>
    </Card>
  );
}
