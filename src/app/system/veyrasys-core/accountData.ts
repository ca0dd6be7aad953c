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

/**
 * Writes of one record, one after the other: writes sent side by side may
 * reach the server in either order and leave an older record stored. Each
 * `send` runs when the one before has settled, so it should read the record
 * as it is then. While any write is on its way, what the server sends back
 * may be an earlier write's copy (`busy`).
 */
export function serialRecordWrites() {
  let last: Promise<unknown> = Promise.resolve();
  let pending = 0;
  return {
    get busy(): boolean {
      return pending > 0;
    },
    write(send: () => Promise<void>): Promise<void> {
      pending++;
      const write = last.then(send).finally(() => {
        pending--;
      });
      last = write.catch(() => undefined);
      return write;
    },
  };
}
