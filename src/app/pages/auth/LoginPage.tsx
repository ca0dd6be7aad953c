import { useLoaderData } from 'react-router';
import { LoginScreen } from '../../features/auth';
import type { LoginSearchParams } from '../../shared/routes/paths';

export function LoginPage() {
  const params = useLoaderData() as LoginSearchParams;
  return <LoginScreen {...params} />;
}
