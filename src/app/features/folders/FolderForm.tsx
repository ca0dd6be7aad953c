// Parts of the create and edit panels: the icon grid and the colour row.
import { Check } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { Icon, cx } from '../../shared/ui';
import { FOLDER_ICON_COMPONENTS } from './FolderAvatar';
import { FOLDER_COLORS, FOLDER_ICONS } from './rules';

export interface IconPickerProps {
  value: string;
  onChange: (icon: string) => void;
  disabled?: boolean;
  /** The label's extra note ("disabled with avatar"). */
  note?: string;
}

/** Icon choice; choosing the chosen icon again clears it. */
export function IconPicker({ value, onChange, disabled, note }: IconPickerProps) {
  const { t } = useTranslation();
  return (
    <fieldset className="vy-folder-form__group" disabled={disabled}>
      <legend className="vy-folder-form__label">
        {t('folders.icon_optional')}
        {note && ` (${note})`}
      </legend>
      <div className="vy-folder-form__icons">
        {FOLDER_ICONS.map(({ id }) => {
          const selected = value === id;
          return (
            <button
              key={id}
              type="button"
              className={cx('vy-folder-form__icon', selected && 'vy-folder-form__icon--selected')}
              aria-pressed={selected}
              aria-label={t(`folders.icon_${id}`)}
              title={t(`folders.icon_${id}`)}
              onClick={() => onChange(selected ? '' : id)}
            >
              <Icon icon={FOLDER_ICON_COMPONENTS[id]} size={18} />
            </button>
          );
        })}
      </div>
    </fieldset>
  );
}

export function ColorPicker({ value, onChange, disabled }: { value: string; onChange: (color: string) => void; disabled?: boolean }) {
  const { t } = useTranslation();
  return (
    <fieldset className="vy-folder-form__group" disabled={disabled}>
      <legend className="vy-folder-form__label">{t('folders.color')}</legend>
      <div className="vy-folder-form__colors" role="radiogroup" aria-label={t('folders.color')}>
        {FOLDER_COLORS.map((color) => {
          const selected = value === color;
          return (
            <button
              key={color}
              type="button"
              role="radio"
              aria-checked={selected}
              aria-label={t('folders.color_option', { color })}
              className={cx('vy-folder-form__color', selected && 'vy-folder-form__color--selected')}
              style={{ backgroundColor: color }}
              onClick={() => onChange(color)}
            >
              {selected && <Icon icon={Check} size={14} />}
            </button>
          );
        })}
      </div>
    </fieldset>
  );
}
