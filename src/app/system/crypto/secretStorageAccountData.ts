// Observers of the secret-storage account data: the default key id and a
// key's description, kept current from the client's account-data events.
import { useEffect, useState } from 'react';
import { ClientEvent, type MatrixClient, type MatrixEvent } from 'matrix-js-sdk';
import type { SecretStorageKeyDescription } from 'matrix-js-sdk/lib/secret-storage';

export const DEFAULT_KEY_EVENT = 'm.secret_storage.default_key';
export const KEY_DESCRIPTION_EVENT_PREFIX = 'm.secret_storage.key.';

export function readDefaultKeyId(client: MatrixClient): string | null {
  const key = client.getAccountData(DEFAULT_KEY_EVENT as never)?.getContent()?.key;
  return typeof key === 'string' && key !== '' ? key : null;
}

/** A key's description from account data, when it looks like one (account data is checked, not trusted). */
export function readKeyDescription(client: MatrixClient, keyId: string | null): SecretStorageKeyDescription | null {
  if (!keyId) return null;
  const content = client.getAccountData(`${KEY_DESCRIPTION_EVENT_PREFIX}${keyId}` as never)?.getContent();
  if (!content || typeof content !== 'object' || typeof (content as { algorithm?: unknown }).algorithm !== 'string') return null;
  return content as SecretStorageKeyDescription;
}

function useAccountDataValue<T>(client: MatrixClient, read: () => T, matches: (type: string) => boolean, deps: unknown[]): T {
  const [value, setValue] = useState(read);
  useEffect(() => {
    setValue(read);
    const onAccountData = (event: MatrixEvent) => {
      if (matches(event.getType())) setValue(read);
    };
    client.on(ClientEvent.AccountData, onAccountData);
    return () => {
      client.removeListener(ClientEvent.AccountData, onAccountData);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [client, ...deps]);
  return value;
}

export function useDefaultSecretStorageKeyId(client: MatrixClient): string | null {
  return useAccountDataValue(client, () => readDefaultKeyId(client), (type) => type === DEFAULT_KEY_EVENT, []);
}

export function useSecretStorageKeyDescription(client: MatrixClient, keyId: string | null): SecretStorageKeyDescription | null {
  return useAccountDataValue(client, () => readKeyDescription(client, keyId), (type) => type === `${KEY_DESCRIPTION_EVENT_PREFIX}${keyId}`, [keyId]);
}
