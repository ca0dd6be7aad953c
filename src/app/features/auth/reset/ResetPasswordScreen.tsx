import { useRef, useState, type FormEvent } from 'react';
import { Link, useNavigate } from 'react-router';
import { useTranslation } from '../../../shared/i18n';
import { LOGIN_PATH, withSearch } from '../../../shared/routes/paths';
import { Button, Card, Dialog, TextField } from '../../../shared/ui';
import { StageType, UIAFlowOverlay, type AuthFlow } from '../../uia';
import { AuthBrand, AuthConnectionGate, BusyCover, PasswordField, ServerChoice } from '../AuthParts';
import { useAuthServer } from '../AuthServerContext';
import { EmailStageDialog } from './EmailStageDialog';
import { useResetPassword } from './useResetPassword';

const EMAIL_FLOW: AuthFlow = { stages: [StageType.EmailIdentity] };

function ResetPasswordForm({ initialEmail }: { initialEmail?: string }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { baseUrl, serverName } = useAuthServer();
  const { state, start, resend, confirm, email: resetEmail } = useResetPassword(baseUrl);
  const [email, setEmail] = useState(initialEmail ?? '');
  const [password, setPassword] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const emailRef = useRef<HTMLInputElement>(null);
  const mismatch = confirmation !== '' && confirmation !== password;

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const trimmed = email.trim();
    if (!trimmed) {
      emailRef.current?.focus();
      return;
    }
    if (password !== confirmation) return;
    void start(trimmed, password);
  };

  return (
    <>
      <form className="auth-form" onSubmit={submit} noValidate>
        <p style={{ margin: 0 }} className="vy-text vy-text--sm vy-text--muted">
          {t('auth.reset_homeserver_line', { server: serverName })}
        </p>
        <TextField
          ref={emailRef}
          label={t('auth.email')}
          type="email"
          autoComplete="email"
          required
          value={email}
          onChange={(e) => setEmail(e.target.value)}
          error={state.emailError ?? undefined}
          autoFocus
        />
        <PasswordField label={t('auth.new_password')} autoComplete="new-password" value={password} onChange={(e) => setPassword(e.target.value)} />
        <PasswordField
          label={t('auth.confirm_password')}
          autoComplete="new-password"
          value={confirmation}
          onChange={(e) => setConfirmation(e.target.value)}
          invalid={mismatch}
          error={mismatch ? t('auth.passwords_differ') : undefined}
        />
        {state.resetError && (
          <p className="auth-form__error" role="alert">
            {state.resetError}
          </p>
        )}
        <Button type="submit" size="lg" fullWidth className="auth-form__submit" disabled={!password || state.busy !== null}>
          {t('auth.reset_password')}
        </Button>
      </form>
      {state.busy !== null && <BusyCover />}
      {state.stage && state.busy === null && (
        <UIAFlowOverlay authData={{ flows: [EMAIL_FLOW], ...state.stage.authData }} flow={EMAIL_FLOW} onCancel={() => window.location.reload()}>
          {() => (
            <EmailStageDialog
              key={state.stage!.request.status}
              stage={state.stage!}
              resend={(address) => void resend(address)}
              confirm={() => void confirm()}
              cancel={() => window.location.reload()}
            />
          )}
        </UIAFlowOverlay>
      )}
      <Dialog
        open={state.done}
        role="alertdialog"
        title={t('auth.reset_password')}
        description={t('auth.reset_done')}
        actions={
          <Button data-autofocus onClick={() => void navigate(withSearch(LOGIN_PATH, { email: resetEmail() }))}>
            {t('auth.login')}
          </Button>
        }
      />
    </>
  );
}

export function ResetPasswordScreen({ email }: { email?: string }) {
  const { t } = useTranslation();
  return (
    <Card elevation="raised" padding={7} className="auth-card" data-testid="reset-password-screen">
      <AuthBrand tagline={false} />
      <h2 className="auth-heading">{t('auth.reset_password')}</h2>
      <ServerChoice />
      <AuthConnectionGate>{() => <ResetPasswordForm initialEmail={email} />}</AuthConnectionGate>
      <div className="auth-links">
        <span>
          {t('auth.remember_password')}{' '}
          <Link className="vy-link vy-link--accent" to={LOGIN_PATH}>
            {t('auth.login')}
          </Link>
        </span>
      </div>
    </Card>
  );
}
