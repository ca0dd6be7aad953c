import { useEffect, useMemo, useRef, useState, type FormEvent } from 'react';
import { Link } from 'react-router';
import { useClientConfig } from '../../shared/config/ClientConfigContext';
import { useTranslation } from '../../shared/i18n';
import { isShellRuntime } from '../../shared/platform';
import { RESET_PASSWORD_PATH } from '../../shared/routes/paths';
import { Button, TextField } from '../../shared/ui';
import { PasswordField } from './AuthParts';
import { useAuthServer } from './AuthServerContext';
import { classifyLoginIdentifier, initialDeviceDisplayName, reportedPlatform } from './identity';
import { LoginError, SessionStoreError, classifyLoginFailure, passwordLogin, type LoginErrorKind } from './login';
import { checkLoginEarly, loginCheckDue } from './loginCheck';
import { passwordLoginErrorText, rateLimitedUntil, remainingSeconds } from './rules';
import { useCompleteLogin } from './useCompleteLogin';

type Phase = 'idle' | 'signingIn' | 'redirecting';
type FormError = { kind: LoginErrorKind | 'StoreFailed' } | null;

/** Ticks once a second while a rate-limit wait runs; the remaining whole seconds, 0 when none. */
function useRateLimitWait(until: number | null, onOver: () => void): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (until === null) return;
    setNow(Date.now());
    const timer = setInterval(() => {
      const current = Date.now();
      setNow(current);
      if (current >= until) onOver();
    }, 1000);
    return () => clearInterval(timer);
  }, [until, onOver]);
  return until === null ? 0 : remainingSeconds(until, now);
}

export function PasswordLoginForm({ initialUser }: { initialUser?: string }) {
  const { t } = useTranslation();
  const config = useClientConfig();
  const { baseUrl } = useAuthServer();
  const completeLogin = useCompleteLogin();
  const [user, setUser] = useState(initialUser ?? '');
  const [password, setPassword] = useState('');
  const [phase, setPhase] = useState<Phase>('idle');
  const [error, setError] = useState<FormError>(null);
  const [limitedUntil, setLimitedUntil] = useState<number | null>(null);
  const onWaitOver = useMemo(() => () => setLimitedUntil(null), []);
  const seconds = useRateLimitWait(limitedUntil, onWaitOver);
  const waiting = limitedUntil !== null && seconds > 0;

  const trimmedUser = user.trim();
  const blocked = phase !== 'idle' || waiting || !trimmedUser || !password;
  // A login with a full user id may go to another server: only a login to this one is prepared ahead.
  const loginStaysHere = trimmedUser !== '' && classifyLoginIdentifier(trimmedUser).kind !== 'matrixId';
  const lastLoginCheck = useRef<number | null>(null);
  const onPassword = (value: string) => {
    setPassword(value);
    // The login about to be sent is checked by the browser while the password is typed.
    const now = Date.now();
    if (value && loginStaysHere && loginCheckDue(lastLoginCheck.current, now)) {
      lastLoginCheck.current = now;
      checkLoginEarly(baseUrl);
    }
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (waiting || phase !== 'idle' || !trimmedUser || !password) return;
    setPhase('signingIn');
    setError(null);
    if (loginStaysHere) {
      void import('../../system/client/lifecycle/loginSync').then((m) => m.warmFirstSyncPreflight(baseUrl)).catch(() => undefined);
    }
    let result;
    try {
      result = await passwordLogin({
        config,
        baseUrl,
        user: trimmedUser,
        password,
        deviceName: initialDeviceDisplayName(isShellRuntime(), reportedPlatform()),
      });
    } catch (err) {
      const failure = err instanceof LoginError ? err : classifyLoginFailure(err);
      if (failure.kind === 'RateLimited') setLimitedUntil(rateLimitedUntil(Date.now(), failure.retryAfterMs));
      setError({ kind: failure.kind });
      setPhase('idle');
      return;
    }
    setPhase('redirecting');
    try {
      await completeLogin(result);
    } catch (err) {
      setError({ kind: err instanceof SessionStoreError ? 'StoreFailed' : 'Unknown' });
      setPhase('idle');
    }
  };

  let errorText: string | null = null;
  if (error?.kind === 'RateLimited') {
    errorText = waiting ? t('auth.error_rate_limited_wait', { seconds }) : t('auth.error_rate_limited_later');
  } else if (error) {
    errorText = passwordLoginErrorText(t, error.kind);
  }

  const label =
    phase === 'signingIn'
      ? t('auth.signing_in')
      : phase === 'redirecting'
        ? t('auth.redirecting')
        : waiting
          ? t('auth.try_again_in', { seconds })
          : t('auth.sign_in');

  return (
    <form className="auth-form" onSubmit={submit} noValidate>
      <TextField
        label={t('auth.username_or_email')}
        placeholder={t('auth.username_or_email')}
        value={user}
        onChange={(e) => setUser(e.target.value)}
        autoComplete="username"
        autoCapitalize="off"
        spellCheck={false}
        autoFocus
        name="username"
      />
      <PasswordField
        label={t('auth.password')}
        value={password}
        onChange={(e) => onPassword(e.target.value)}
        autoComplete="current-password"
        name="password"
        hint={
          <Link className="vy-link vy-link--muted" to={RESET_PASSWORD_PATH}>
            {t('auth.forgot_password')}
          </Link>
        }
      />
      {errorText && (
        <p className="auth-form__error" role="alert" data-testid="login-error">
          {errorText}
        </p>
      )}
      <Button type="submit" size="lg" fullWidth className="auth-form__submit" disabled={blocked} loading={phase === 'signingIn'}>
        {label}
      </Button>
    </form>
  );
}
