import { useEffect, useRef, useState } from 'react';
import { useTranslation } from '../../shared/i18n';
import { isShellRuntime } from '../../shared/platform';
import { Notice } from '../../shared/ui';
import { BusyCover } from './AuthParts';
import { useAuthServer } from './AuthServerContext';
import { initialDeviceDisplayName, reportedPlatform } from './identity';
import { SessionStoreError, classifyLoginFailure, tokenLogin, type LoginErrorKind } from './login';
import { tokenLoginErrorText } from './rules';
import { useCompleteLogin } from './useCompleteLogin';

type TokenState = { status: 'running' } | { status: 'failed'; kind: LoginErrorKind | 'StoreFailed' } | { status: 'done' };

/** Logs in once with a token handed over in the address; covers the screen meanwhile. */
export function TokenLogin({ token }: { token: string }) {
  const { t } = useTranslation();
  const { baseUrl } = useAuthServer();
  const completeLogin = useCompleteLogin();
  const [state, setState] = useState<TokenState>({ status: 'running' });
  const started = useRef<string | null>(null);

  useEffect(() => {
    if (started.current === token) return;
    started.current = token;
    setState({ status: 'running' });
    void (async () => {
      let result;
      try {
        result = await tokenLogin(baseUrl, token, initialDeviceDisplayName(isShellRuntime(), reportedPlatform()));
      } catch (err) {
        setState({ status: 'failed', kind: classifyLoginFailure(err).kind });
        return;
      }
      try {
        await completeLogin(result);
        setState({ status: 'done' });
      } catch (err) {
        setState({ status: 'failed', kind: err instanceof SessionStoreError ? 'StoreFailed' : 'Unknown' });
      }
    })();
  }, [token, baseUrl, completeLogin]);

  if (state.status === 'failed') {
    return (
      <Notice tone="warning" title={t('auth.token_login')}>
        {tokenLoginErrorText(t, state.kind)}
      </Notice>
    );
  }
  return <BusyCover label={t('auth.token_login_running')} />;
}
