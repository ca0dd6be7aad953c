import { useState } from 'react';
import { useTranslation } from '../../shared/i18n';
import { Button, Text, TextField } from '../../shared/ui';
import { passwordAuth, passwordStageError } from './flows';
import { StageCard } from './StageCard';
import type { AuthDict, StageData } from './types';

export interface StageDialogProps {
  stage: StageData;
  /** Sends the stage's authentication; settles when the server answered. */
  submit: (auth: AuthDict) => Promise<unknown>;
  cancel: () => void;
}

export function PasswordStageDialog({ stage, userId, submit, cancel }: StageDialogProps & { userId: string }) {
  const { t } = useTranslation();
  const [password, setPassword] = useState('');
  const [busy, setBusy] = useState(false);
  const error = passwordStageError(stage, t('auth.uia_invalid_password'));

  const onSubmit = async () => {
    if (!password || busy) return;
    setBusy(true);
    try {
      await submit(passwordAuth(userId, password, stage.session));
    } catch {
      /* the caller shows what failed */
    } finally {
      setBusy(false);
    }
  };

  return (
    <StageCard
      title={t('auth.uia_password_title')}
      onClose={cancel}
      onSubmit={() => void onSubmit()}
      actions={
        <Button type="submit" loading={busy} disabled={!password}>
          {t('common.continue')}
        </Button>
      }
    >
      <Text as="p" tone="muted" style={{ margin: 0 }}>
        {t('auth.uia_password_text')}
      </Text>
      <TextField
        label={t('auth.password')}
        type="password"
        autoComplete="current-password"
        value={password}
        onChange={(e) => setPassword(e.target.value)}
        error={error ?? undefined}
        data-autofocus
      />
    </StageCard>
  );
}
