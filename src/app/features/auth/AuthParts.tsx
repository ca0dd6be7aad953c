// Pieces shared by the signed-out screens: product header, server choice,
// connection state, password field and the busy cover.
import { useState, type ReactNode } from 'react';
import { Eye, EyeOff, ShieldCheck } from 'lucide-react';
import { PRODUCT_NAME } from '../../shared/config/build';
import { useTranslation } from '../../shared/i18n';
import { getAppPlatform, isNativeShell } from '../../shared/platform';
import { IconButton, Logo, Notice, Overlay, SegmentedControl, Spinner, TextField, type TextFieldProps } from '../../shared/ui';
import { useAuthServer } from './AuthServerContext';
import type { LoginFlows } from './homeserverApi';
import './auth.css';

export function AuthBrand({ tagline = true }: { tagline?: boolean }) {
  const { t } = useTranslation();
  return (
    <header className="auth-brand">
      <Logo size={56} />
      <h1 className="auth-brand__title">{PRODUCT_NAME}</h1>
      {tagline && <p className="auth-brand__tagline">{t('auth.tagline')}</p>}
    </header>
  );
}

/** The decorative seal under the form. */
export function AuthSeal() {
  return (
    <div className="auth-seal" aria-hidden="true">
      <ShieldCheck size={18} />
    </div>
  );
}

/** "Sign in to": shown only when there is a choice. */
export function ServerChoice({ disabled }: { disabled?: boolean }) {
  const { t } = useTranslation();
  const { servers, server, selectServer } = useAuthServer();
  if (servers.length < 2) return null;
  return (
    <SegmentedControl
      legend={t('auth.sign_in_to')}
      options={servers.map((s) => ({ value: s, label: s }))}
      value={server}
      onChange={selectServer}
      disabled={disabled}
    />
  );
}

/** The route's form once the chosen server answered; its state until then. */
export function AuthConnectionGate({ children }: { children: (flows: LoginFlows) => ReactNode }) {
  const { t } = useTranslation();
  const { connection, serverName } = useAuthServer();
  switch (connection.status) {
    case 'ready':
      return <>{children(connection.flows)}</>;
    case 'connectFailed':
      return <Notice tone="danger">{t('auth.connect_failed')}</Notice>;
    case 'flowsFailed':
      return <Notice tone="danger">{t('auth.flows_failed')}</Notice>;
    default:
      return (
        <div className="auth-status" role="status">
          <Spinner size="sm" />
          <span>{connection.status === 'connecting' ? t('auth.connecting_to', { server: serverName }) : t('common.loading')}</span>
        </div>
      );
  }
}

/** The system password field misbehaves in the iOS shell: a masked text field stands in. */
const plainMaskedField = () => isNativeShell() && getAppPlatform() === 'ios';

export function PasswordField(props: Omit<TextFieldProps, 'type' | 'trailing'>) {
  const { t } = useTranslation();
  const [shown, setShown] = useState(false);
  const masked = plainMaskedField();
  return (
    <TextField
      {...props}
      type={shown || masked ? 'text' : 'password'}
      className={masked && !shown ? `auth-masked ${props.className ?? ''}` : props.className}
      autoCapitalize="off"
      spellCheck={false}
      trailing={
        <IconButton
          icon={shown ? EyeOff : Eye}
          label={shown ? t('auth.hide_password') : t('auth.show_password')}
          size="sm"
          onClick={() => setShown((s) => !s)}
        />
      }
    />
  );
}

/** Covers the whole screen while a request that must not be interrupted runs. */
export function BusyCover({ label }: { label?: string }) {
  return (
    <Overlay placement="cover">
      <div className="auth-busy" role="status" aria-live="polite" aria-busy="true">
        <Spinner size="lg" />
        {label && <span>{label}</span>}
      </div>
    </Overlay>
  );
}
