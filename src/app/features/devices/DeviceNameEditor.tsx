// Renaming a device in place: the name becomes a field with Save and Cancel;
// Enter saves, Escape cancels, a failure shows under the field.
import { useState, type FormEvent } from 'react';
import { useTranslation } from '../../shared/i18n';
import { Button, TextField } from '../../shared/ui';
import { toFriendlyErrorMessage } from '../../system/observability';
import { MAX_DEVICE_NAME_LENGTH, normalizeDeviceName } from './rules';

export interface DeviceNameEditorProps {
  name: string;
  onSave: (name: string) => Promise<void>;
  onDone: () => void;
}

export function DeviceNameEditor({ name, onSave, onDone }: DeviceNameEditorProps) {
  const { t } = useTranslation();
  const [value, setValue] = useState(name);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const next = normalizeDeviceName(value);
  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (busy || next === '') return;
    if (next === name) {
      onDone();
      return;
    }
    setBusy(true);
    setError(null);
    try {
      await onSave(next);
      onDone();
    } catch (err) {
      setError(toFriendlyErrorMessage(err, t('security.devices_rename_failed')));
      setBusy(false);
    }
  };
  return (
    <form className="vy-device__rename" onSubmit={(e) => void submit(e)} onClick={(e) => e.stopPropagation()} noValidate>
      <TextField
        label={t('security.devices_device_name')}
        hideLabel
        value={value}
        maxLength={MAX_DEVICE_NAME_LENGTH}
        readOnly={busy}
        autoFocus
        onChange={(e) => setValue(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Escape') {
            e.preventDefault();
            e.stopPropagation();
            onDone();
          }
        }}
        error={error ?? undefined}
      />
      <Button type="submit" size="sm" loading={busy} disabled={next === ''}>
        {t('security.devices_save')}
      </Button>
      <Button size="sm" variant="ghost" onClick={onDone} disabled={busy}>
        {t('common.cancel')}
      </Button>
    </form>
  );
}
