// The two account-data operations the platform needs from the Matrix client.
import type { MatrixClient } from 'matrix-js-sdk';

export interface AccountDataClient {
  /** Current content of a global account-data type from the synced state. */
  readAccountData(type: string): unknown;
  writeAccountData(type: string, content: Record<string, unknown>): Promise<void>;
}

/** The Matrix client seen through the two operations (custom types are not in the library's type table). */
export function accountDataOf(client: MatrixClient): AccountDataClient {
  const loose = client as unknown as {
    getAccountData(type: string): { getContent(): unknown } | undefined | null;
    setAccountData(type: string, content: Record<string, unknown>): Promise<unknown>;
  };
  return {
    readAccountData: (type) => loose.getAccountData(type)?.getContent(),
    writeAccountData: async (type, content) => {
      await loose.setAccountData(type, content);
    },
  };
}
