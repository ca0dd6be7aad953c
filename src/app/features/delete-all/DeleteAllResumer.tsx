// Lives as long as the messenger screen: resumes the deletions a previous
// page left unfinished, and shows the progress of those resumed runs, since
// no panel the user opened is showing it.
import { useEffect, useMemo } from 'react';
import { useStore } from 'zustand';
import type { MatrixClient } from 'matrix-js-sdk';
import { useTranslation } from '../../shared/i18n';
import { deleteAllRuns, resumeDeleteAllRuns } from './deleteAllStore';
import { DeleteAllProgressView } from './DeleteAllSection';

export function DeleteAllResumer({ client }: { client: MatrixClient }) {
  const { t } = useTranslation();
  useEffect(() => resumeDeleteAllRuns(client), [client]);
  // Select the record itself: a selector that builds a new list on every call never settles.
  const runs = useStore(deleteAllRuns, (s) => s.runs);
  const resumed = useMemo(() => Object.entries(runs).filter(([, run]) => run.resumed && run.deleting), [runs]);
  if (resumed.length === 0) return null;
  return (
    <div className="vy-delete-all-toast" aria-label={t('room_info.delete_all_title')}>
      {resumed.map(([roomId, run]) => (
        <div key={roomId} className="vy-delete-all-toast__item">
          <div className="vy-delete-all-toast__room">{client.getRoom(roomId)?.name ?? roomId}</div>
          <DeleteAllProgressView deleted={run.deleted} total={run.total} progress={run.progress} />
        </div>
      ))}
    </div>
  );
}
