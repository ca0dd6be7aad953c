import { useId, type ReactNode } from 'react';
import { cx } from './cx';
import './Switch.css';

export interface SwitchProps {
  checked: boolean;
  onChange: (checked: boolean) => void;
  label: ReactNode;
  description?: ReactNode;
  disabled?: boolean;
  className?: string;
}

/** An on/off setting: a labelled switch (role "switch"). */
export function Switch({ checked, onChange, label, description, disabled, className }: SwitchProps) {
  const id = useId();
  return (
    <div className={cx('vy-switch-row', disabled && 'vy-switch-row--disabled', className)}>
      <span className="vy-switch-row__text">
        <label htmlFor={id} className="vy-switch-row__label">
          {label}
        </label>
        {description && (
          <span id={`${id}-desc`} className="vy-switch-row__description">
            {description}
          </span>
        )}
      </span>
      <button
        id={id}
        type="button"
        role="switch"
        aria-checked={checked}
        aria-describedby={description ? `${id}-desc` : undefined}
        disabled={disabled}
        className={cx('vy-switch', checked && 'vy-switch--on')}
        onClick={() => onChange(!checked)}
      >
        <span className="vy-switch__thumb" />
      </button>
    </div>
  );
}

export interface CheckboxProps {
  checked: boolean;
  onChange: (checked: boolean) => void;
  label: ReactNode;
  disabled?: boolean;
  className?: string;
}

export function Checkbox({ checked, onChange, label, disabled, className }: CheckboxProps) {
  return (
    <label className={cx('vy-checkbox', disabled && 'vy-switch-row--disabled', className)}>
      <input type="checkbox" checked={checked} disabled={disabled} onChange={(e) => onChange(e.target.checked)} />
      <span>{label}</span>
    </label>
  );
}
