// Thin memoised forms of the timeline rules for the chat area.
import { useMemo } from 'react';
import type { MatrixEvent } from 'matrix-js-sdk';
import { hasDecryptionErrors } from './decryption';
import { filterMessagesByQuery } from './search';
import type { EditsMap } from './timeline';
import { layoutTimelineRows, type TimelineRow } from './timelineLayout';

/** The rows shown for the header's search text (all rows while it is blank). */
export function useFilteredMessages(rows: readonly MatrixEvent[], query: string, editsMap?: EditsMap): readonly MatrixEvent[] {
  return useMemo(() => filterMessagesByQuery(rows, query, editsMap), [rows, query, editsMap]);
}

/** Whether the open room shows decryption errors. */
export function useDecryptionErrors(isRoomEncrypted: boolean, rows: readonly MatrixEvent[]): boolean {
  return useMemo(() => hasDecryptionErrors(isRoomEncrypted, rows), [isRoomEncrypted, rows]);
}

/** Row kinds, headers and day dividers of the rows shown. */
export function useTimelineRows(rows: readonly MatrixEvent[]): TimelineRow[] {
  return useMemo(() => layoutTimelineRows(rows), [rows]);
}
