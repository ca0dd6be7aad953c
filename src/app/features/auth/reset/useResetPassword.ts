import { useCallback, useRef, useState } from 'react';
import { useTranslation } from '../../../shared/i18n';
import { authDataFromError, type AuthData } from '../../uia';
import {
  changePassword,
  emailIdentityAuth,
  newClientSecret,
  passwordAfterEmailAuth,
  requestPasswordEmailToken,
  serverError,
  serverErrorText,
} from './resetApi';

/** The e-mail stage while the confirmation is awaited. */
export interface EmailStageState {
  email: string;
  /** The last token request. */
  request: { status: 'running' } | { status: 'failed'; title?: string; text: string } | { status: 'sent'; sid: string };
  /** The last answer to "Continue" (session and error of the attempt). */
  authData: AuthData;
}

export interface ResetState {
  /** A request that covers the whole form with a spinner. */
  busy: 'token' | 'reset' | null;
  /** Under the e-mail field: the first token request failed. */
  emailError: string | null;
  /** Above the button: the change itself failed. */
  resetError: string | null;
  stage: EmailStageState | null;
  done: boolean;
}

const INITIAL: ResetState = { busy: null, emailError: null, resetError: null, stage: null, done: false };

/** The reset sequence against the homeserver at `baseUrl`. */
export function useResetPassword(baseUrl: string) {
  const { t } = useTranslation();
  const [state, setState] = useState<ResetState>(INITIAL);
  // Counts every token request of this form; the server sends a new mail only for a higher attempt.
  const sendAttempt = useRef(0);
  const pending = useRef<{ email: string; password: string; secret: string } | null>(null);

  const requestToken = useCallback(
    (email: string, secret: string) => {
      sendAttempt.current += 1;
      return requestPasswordEmailToken(baseUrl, email, secret, sendAttempt.current);
    },
    [baseUrl],
  );

  const start = useCallback(
    async (email: string, password: string) => {
      const secret = newClientSecret();
      pending.current = { email, password, secret };
      setState({ ...INITIAL, busy: 'token' });
      try {
        const sid = await requestToken(email, secret);
        setState({ ...INITIAL, stage: { email, request: { status: 'sent', sid }, authData: {} } });
      } catch (err) {
        setState({ ...INITIAL, emailError: serverErrorText(err, t('auth.send_verification_failed')) });
      }
    },
    [requestToken, t],
  );

  /** "Send Verification Email" in the stage: a new mail for the entered address, same secret. */
  const resend = useCallback(
    async (typed: string) => {
      const current = pending.current;
      if (!current) return;
      const email = typed.trim();
      if (!email) {
        setState((s) => (s.stage ? { ...s, stage: { ...s.stage, email: '', request: { status: 'failed', text: '' } } } : s));
        return;
      }
      pending.current = { ...current, email };
      setState((s) => (s.stage ? { ...s, stage: { ...s.stage, email, request: { status: 'running' } } } : s));
      try {
        const sid = await requestToken(email, current.secret);
        setState((s) => (s.stage ? { ...s, stage: { ...s.stage, request: { status: 'sent', sid } } } : s));
      } catch (err) {
        const { errcode, text, message } = serverError(err);
        const failed = { status: 'failed' as const, title: errcode, text: text ?? message ?? t('auth.send_verification_failed') };
        setState((s) => (s.stage ? { ...s, stage: { ...s.stage, request: failed } } : s));
      }
    },
    [requestToken, t],
  );

  /** "Continue": the password change with the e-mail stage's authentication. */
  const confirm = useCallback(async () => {
    const current = pending.current;
    const stage = state.stage;
    if (!current || !stage || stage.request.status !== 'sent') return;
    const { sid } = stage.request;
    setState((s) => ({ ...s, busy: 'reset', resetError: null }));

    const fail = (err: unknown) =>
      setState((s) => ({ ...s, busy: null, stage: null, resetError: serverErrorText(err, t('auth.reset_failed')) }));
    const keepStage = (authData: AuthData) => setState((s) => ({ ...s, busy: null, stage: s.stage ? { ...s.stage, authData } : s.stage }));
    const succeed = () => setState({ ...INITIAL, done: true });

    try {
      await changePassword(baseUrl, emailIdentityAuth(sid, current.secret, stage.authData.session), current.password);
      succeed();
      return;
    } catch (err) {
      const authData = authDataFromError(err);
      if (!authData) return fail(err);
      if (authData.errcode) return keepStage(authData);
    }
    // Accepted without an error but not finished: the server wants the new password proven once more.
    try {
      await changePassword(baseUrl, passwordAfterEmailAuth(current.email, current.password), current.password);
      succeed();
    } catch (err) {
      const authData = authDataFromError(err);
      if (authData?.errcode) return keepStage(authData);
      fail(err);
    }
  }, [baseUrl, state.stage, t]);

  return { state, start, resend, confirm, email: () => pending.current?.email ?? '' };
}
