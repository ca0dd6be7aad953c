import { useState } from 'react';
import type { MatrixClient, Room } from 'matrix-js-sdk';
import { AlertTriangle, Check, Trash2 } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { Icon, Notice, Spinner, cx } from '../../shared/ui';
import { isEffectiveDMRoom } from '../../system/matrix';
import { useAutoDeletePermissions, useAutoDeleteSetting } from './hooks';
import { AUTO_DELETE_INTERVALS, isActiveSetting, type AutoDeleteSetting } from './rules';
import { setAutoDeleteInterval, startAutoDeletion, useDeletionRun } from './run';
import './AutoDelete.css';

export interface AutoDeletePanelProps {
  client: MatrixClient;
  room: Room;
}

function formatChangeTime(ts: number, language: string): string {
  return new Intl.DateTimeFormat(language, { day: 'numeric', month: 'short', year: 'numeric', hour: '2-digit', minute: '2-digit' }).format(ts);
}

/** "Auto-delete Messages": the room's interval, who set it, and a manual run of the deletion. */
export function AutoDeletePanel({ client, room }: AutoDeletePanelProps) {
  const { t, language } = useTranslation();
  const userId = client.getSafeUserId();
  const stateSetting = useAutoDeleteSetting(room);
  const { canSet, canRun } = useAutoDeletePermissions(room, userId);
  const run = useDeletionRun(room.roomId);
  const [saved, setSaved] = useState<AutoDeleteSetting | null>(null);
  const [saving, setSaving] = useState(false);
  const [saveFailed, setSaveFailed] = useState(false);
  const isDirect = isEffectiveDMRoom(room);
  // What was just saved shows at once; the room state catches up with the sync.
  const setting = saved && (!stateSetting || stateSetting.enabledAt < saved.enabledAt) ? saved : stateSetting;
  const enabled = isActiveSetting(setting);
  const current = setting?.enabled ? setting.maxAge : 0;

  const choose = async (seconds: number) => {
    if (!canSet || saving) return;
    setSaving(true);
    setSaveFailed(false);
    try {
      setSaved(await setAutoDeleteInterval(client, room.roomId, seconds));
    } catch {
      setSaveFailed(true);
    } finally {
      setSaving(false);
    }
  };

  const noPermission = (
    <div className="vy-auto-delete__denied" role="status">
      <Icon icon={AlertTriangle} size={28} className="vy-auto-delete__denied-icon" />
      <p className="vy-auto-delete__denied-title">{t('auto_delete.no_permission')}</p>
      <p className="vy-auto-delete__denied-hint">{isDirect ? t('auto_delete.no_permission_dm') : t('auto_delete.no_permission_group')}</p>
    </div>
  );
  if (!canSet && !canRun) return <div className="vy-auto-delete">{noPermission}</div>;

  return (
    <div className="vy-auto-delete">
      {canSet ? (
        <>
          <p className="vy-auto-delete__description">{t('auto_delete.description')}</p>
          {isDirect && <Notice tone="warning">{t('auto_delete.dm_warning')}</Notice>}
        </>
      ) : (
        noPermission
      )}
      {enabled && setting && (
        <div className="vy-auto-delete__status" role="status">
          <span className="vy-auto-delete__status-title">{t('auto_delete.enabled_status')}</span>
          <span className="vy-auto-delete__status-by">
            {t('auto_delete.enabled_by')} {setting.enabledBy}
            {setting.enabledAt > 0 && ` (${formatChangeTime(setting.enabledAt, language)})`}
          </span>
        </div>
      )}
      {canSet && (
        <fieldset className="vy-auto-delete__group" disabled={saving} aria-busy={saving || undefined}>
          <legend className="vy-auto-delete__legend">{t('auto_delete.select_interval')}</legend>
          {AUTO_DELETE_INTERVALS.map((interval) => {
            const checked = interval.seconds === current;
            return (
              <label key={interval.seconds} className={cx('vy-auto-delete__option', checked && 'vy-auto-delete__option--checked')}>
                <input type="radio" name={`auto-delete-${room.roomId}`} checked={checked} onChange={() => void choose(interval.seconds)} />
                <span className="vy-auto-delete__option-label">{t(interval.key)}</span>
                {checked && <Icon icon={Check} size={16} className="vy-auto-delete__check" />}
              </label>
            );
          })}
          {saving && <Spinner size="sm" />}
        </fieldset>
      )}
      {saveFailed && (
        <p className="vy-auto-delete__error" role="alert">
          {t('auto_delete.save_failed')}
        </p>
      )}
      {enabled && canRun && (
        <section className="vy-auto-delete__group" aria-labelledby="vy-auto-delete-manual">
          <h3 id="vy-auto-delete-manual" className="vy-auto-delete__legend">
            {t('auto_delete.manual_deletion')}
          </h3>
          <button type="button" className="vy-auto-delete__run" disabled={run?.running} onClick={() => void startAutoDeletion(client, room, setting)}>
            <Icon icon={Trash2} size={18} />
            <span className="vy-auto-delete__run-text">
              <span className="vy-auto-delete__run-title">{t('auto_delete.run_now')}</span>
              <span className="vy-auto-delete__run-hint">{t('auto_delete.run_now_hint')}</span>
            </span>
            {run?.running && (
              <span className="vy-auto-delete__progress" role="progressbar" aria-valuenow={run.progress} aria-valuemin={0} aria-valuemax={100} aria-label={t('auto_delete.progress')}>
                <Spinner size="sm" /> {run.progress}%
              </span>
            )}
          </button>
          {run && !run.running && run.deleted !== undefined && (
            <p className="vy-auto-delete__done" role="status">
              {t('auto_delete.deleted_count', { count: run.deleted })}
            </p>
          )}
          {run?.failed && (
            <p className="vy-auto-delete__error" role="alert">
              {t('auto_delete.run_failed')}
            </p>
          )}
        </section>
      )}
    </div>
  );
}
