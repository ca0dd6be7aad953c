import type { MatrixEvent } from 'matrix-js-sdk';
import { eventContent } from './eventView';
import { getAcceptedEdit, getEditedContent, type EditsMap } from './timeline';

/**
 * The loaded rows whose body contains `query`, ignoring case. A blank query
 * shows every row; rows without a body drop out of any other query. With the
 * edits map, an edited message is found by the text it shows.
 */
export function filterMessagesByQuery(rows: readonly MatrixEvent[], query: string, editsMap?: EditsMap): readonly MatrixEvent[] {
  if (query.trim() === '') return rows;
  const needle = query.toLowerCase();
  return rows.filter((ev) => {
    const edited = editsMap ? getEditedContent(getAcceptedEdit(ev, editsMap)) : undefined;
    const body = (edited ?? eventContent(ev)).body;
    return typeof body === 'string' && body.toLowerCase().includes(needle);
  });
}
