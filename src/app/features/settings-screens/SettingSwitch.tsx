import './settingsScreens.css';
import { useTranslation } from '../../shared/i18n';
import { Switch } from '../../shared/ui';
import { useSetting } from '../../system/state/settings';
import type { SwitchBinding } from './rules';

/** A switch bound to one boolean of the settings record. */
export function SettingSwitch({ binding, onChanged }: { binding: SwitchBinding; onChanged?: (on: boolean) => void }) {
  const { t } = useTranslation();
  const [value, setValue] = useSetting(binding.key);
  return (
    <Switch
      checked={value === true}
      label={t(binding.label)}
      description={binding.description ? t(binding.description) : undefined}
      onChange={(on) => {
        setValue(on);
        onChanged?.(on);
      }}
    />
  );
}

/** A titled group of settings. */
export function SettingsGroup({ title, children, id }: { title?: string; children: React.ReactNode; id?: string }) {
  return (
    <section className="vy-settings-group" aria-labelledby={title ? id : undefined}>
      {title && (
        <h2 className="vy-settings-group__title" id={id}>
          {title}
        </h2>
      )}
      <div className="vy-settings-group__body">{children}</div>
    </section>
  );
}
