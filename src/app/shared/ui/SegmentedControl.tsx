import { useId, type ReactNode } from 'react';
import { cx } from './cx';
import './SegmentedControl.css';

export interface SegmentedOption<V extends string> {
  value: V;
  label: ReactNode;
}

export interface SegmentedControlProps<V extends string> {
  /** The group's name, shown above it unless `hideLegend`. */
  legend: ReactNode;
  hideLegend?: boolean;
  options: ReadonlyArray<SegmentedOption<V>>;
  value: V;
  onChange: (value: V) => void;
  disabled?: boolean;
  className?: string;
}

/** A segmented radio group: native radios, so arrow keys and screen readers work as usual. */
export function SegmentedControl<V extends string>({
  legend,
  hideLegend,
  options,
  value,
  onChange,
  disabled,
  className,
}: SegmentedControlProps<V>) {
  const name = useId();
  return (
    <fieldset className={cx('vy-segmented', className)} disabled={disabled}>
      <legend className={cx('vy-segmented__legend', hideLegend && 'vy-visually-hidden')}>{legend}</legend>
      <div className="vy-segmented__track">
        {options.map((option) => (
          <label key={option.value} className={cx('vy-segmented__option', option.value === value && 'vy-segmented__option--selected')}>
            <input
              type="radio"
              name={name}
              value={option.value}
              checked={option.value === value}
              onChange={() => onChange(option.value)}
              className="vy-visually-hidden"
            />
            <span>{option.label}</span>
          </label>
        ))}
      </div>
    </fieldset>
  );
}
