import { useTranslation } from '../../shared/i18n';
import { Card, Heading } from '../../shared/ui';

/** Stand-in for the password reset screen until it lands. */
export function ResetPasswordPage() {
  const { t } = useTranslation();
  return (
    <Card elevation="raised" direction="column" align="center" gap={4} padding={7} data-testid="reset-password-screen">
      <Heading level={1}>{t('auth.reset_password')}</Heading>
    </Card>
  );
}
