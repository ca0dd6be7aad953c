import { useCallback, useState, useSyncExternalStore } from 'react';
import { ClientEvent, type MatrixClient, type MatrixEvent } from 'matrix-js-sdk';
import { useTranslation } from '../../shared/i18n';
import { Avatar, Button, ErrorBoundary } from '../../shared/ui';
import { wantedPresence } from '../../system/client/lifecycle';
import { toFriendlyErrorMessage } from '../../system/observability';
import { createLogger } from '../../system/observability/logger';
import { IGNORED_USERS_TYPE, ignoredUsersFrom, PAGE_SWITCHES, withoutIgnoredUser } from './rules';
import { SettingsGroup, SettingSwitch } from './SettingSwitch';

const log = createLogger('Settings');

/** Tells the sync loop and the server the new presence; failures are logged only. */
export async function applySharePresence(client: MatrixClient, share: boolean): Promise<void> {
  const presence = wantedPresence(share);
  try {
    await client.setSyncPresence(presence);
    await client.setPresence({ presence });
  } catch (error) {
    log.warn('Failed to set presence:', error);
  }
}

const EMPTY: readonly string[] = [];

/** The ignored users, following the account data. */
function useIgnoredUsers(client: MatrixClient): readonly string[] {
  const subscribe = useCallback(
    (changed: () => void) => {
      const onAccountData = (event: MatrixEvent) => {
        if (event.getType() === IGNORED_USERS_TYPE) changed();
      };
      client.on(ClientEvent.AccountData, onAccountData);
      return () => void client.removeListener(ClientEvent.AccountData, onAccountData);
    },
    [client],
  );
  const read = useCallback(() => client.getAccountData(IGNORED_USERS_TYPE as never)?.getContent(), [client]);
  const content = useSyncExternalStore(subscribe, read);
  const ids = ignoredUsersFrom(content);
  return ids.length ? ids : EMPTY;
}

function BlockedUserRow({ client, userId, ignored }: { client: MatrixClient; userId: string; ignored: readonly string[] }) {
  const { t } = useTranslation();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const user = client.getUser(userId);
  const name = user?.displayName && user.displayName !== userId ? user.displayName : userId;
  const unblock = async () => {
    setBusy(true);
    setError(null);
    try {
      await client.setIgnoredUsers(withoutIgnoredUser(ignored, userId));
    } catch (failure) {
      log.warn('Failed to unblock user:', failure);
      setError(toFriendlyErrorMessage(failure, t('settings.unblock_failed')));
      setBusy(false);
    }
  };
  return (
    <li className="vy-blocked-user">
      <Avatar name={name} size={32} decorative />
      <span className="vy-blocked-user__names">
        <span className="vy-blocked-user__name">{name}</span>
        {name !== userId && <span className="vy-blocked-user__id">{userId}</span>}
        {error && (
          <span className="vy-blocked-user__error" role="alert">
            {error}
          </span>
        )}
      </span>
      <Button variant="secondary" size="sm" loading={busy} onClick={() => void unblock()} aria-label={t('settings.unblock_user', { user: name })}>
        {t('settings.unblock')}
      </Button>
    </li>
  );
}

export function PrivacyPage({ client }: { client: MatrixClient }) {
  const { t } = useTranslation();
  const ignored = useIgnoredUsers(client);
  return (
    <>
      <SettingsGroup title={t('settings.visibility')} id="vy-settings-visibility">
        {PAGE_SWITCHES.privacy.map((binding) => (
          <SettingSwitch
            key={binding.key}
            binding={binding}
            onChanged={binding.key === 'sharePresence' ? (on) => void applySharePresence(client, on) : undefined}
          />
        ))}
      </SettingsGroup>
      <SettingsGroup
        title={ignored.length ? t('settings.blocked_users_count', { count: ignored.length }) : t('settings.blocked_users')}
        id="vy-settings-blocked"
      >
        {ignored.length === 0 ? (
          <p className="vy-settings-note">{t('settings.no_blocked_users')}</p>
        ) : (
          <ul className="vy-blocked-users" aria-label={t('settings.blocked_users')}>
            {ignored.map((userId) => (
              <ErrorBoundary key={userId} area="blocked-user" fallback={null}>
                <BlockedUserRow client={client} userId={userId} ignored={ignored} />
              </ErrorBoundary>
            ))}
          </ul>
        )}
      </SettingsGroup>
    </>
  );
}
