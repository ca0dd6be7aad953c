import { useLoaderData } from 'react-router';
import { ResetPasswordScreen } from '../../features/auth';
import type { ResetPasswordSearchParams } from '../../shared/routes/paths';

export function ResetPasswordPage() {
  const { email } = useLoaderData() as ResetPasswordSearchParams;
  return <ResetPasswordScreen email={email} />;
}
