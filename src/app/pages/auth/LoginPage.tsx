import type { FormEvent } from 'react';
import { useLoaderData } from 'react-router';
import { LoginScreen } from '../../features/auth';
import type { LoginSearchParams } from '../../shared/routes/paths';

/**
 * A sign-in form (one with a filled password field) was sent: the messenger's
 * code loads while the login request travels, not after it.
 */
function onFormSubmit(event: FormEvent<HTMLElement>): void {
  const form = event.target;
  if (!(form instanceof HTMLFormElement)) return;
  const password = form.querySelector('input[type="password"]');
  if (!(password instanceof HTMLInputElement) || !password.value) return;
  void import('../client/warmup').then((m) => m.prepareMessenger()).catch(() => undefined);
}

export function LoginPage() {
  const params = useLoaderData() as LoginSearchParams;
  return (
    <div style={{ display: 'contents' }} onSubmitCapture={onFormSubmit}>
      <LoginScreen {...params} />
    </div>
  );
}
