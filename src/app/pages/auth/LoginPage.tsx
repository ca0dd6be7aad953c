import { PRODUCT_NAME } from '../../shared/config/build';
import { useTranslation } from '../../shared/i18n';
import { Card, Heading, Logo, Text } from '../../shared/ui';

/** Stand-in for the login screen until the sign-in form lands. */
export function LoginPage() {
  const { t } = useTranslation();
  return (
    <Card elevation="raised" direction="column" align="center" gap={4} padding={7} data-testid="login-screen">
      <Logo size={56} />
      <Text size="xl" weight="semibold">
        {PRODUCT_NAME}
      </Text>
      <Heading level={1} size="lg">
        {t('auth.sign_in')}
      </Heading>
    </Card>
  );
}
