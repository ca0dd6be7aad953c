import { forwardRef, useId, type InputHTMLAttributes, type ReactNode } from 'react';
import { cx } from './cx';
import './Input.css';

export interface InputProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'size'> {
  invalid?: boolean;
  size?: 'sm' | 'md' | 'lg';
  /** Content inside the field's right edge (a toggle or a unit). */
  trailing?: ReactNode;
  /** Content inside the field's left edge (usually an `Icon`). */
  leading?: ReactNode;
}

/** A bare text input in the toolkit's style. Prefer `TextField`, which adds a label and messages. */
export const Input = forwardRef<HTMLInputElement, InputProps>(function Input(
  { invalid, size = 'md', trailing, leading, className, ...rest },
  ref,
) {
  return (
    <span className={cx('vy-input', `vy-input--${size}`, invalid && 'vy-input--invalid', rest.disabled && 'vy-input--disabled', className)}>
      {leading && <span className="vy-input__adornment">{leading}</span>}
      <input ref={ref} className="vy-input__control" aria-invalid={invalid || undefined} {...rest} />
      {trailing && <span className="vy-input__adornment">{trailing}</span>}
    </span>
  );
});

export interface TextFieldProps extends InputProps {
  label: ReactNode;
  /** Hide the label visually; it still names the field. */
  hideLabel?: boolean;
  hint?: ReactNode;
  /** Shown under the field and announced; marks the field invalid. */
  error?: ReactNode;
}

/** A labelled input with an optional hint and an error message next to it. */
export const TextField = forwardRef<HTMLInputElement, TextFieldProps>(function TextField(
  { label, hideLabel, hint, error, id, className, ...rest },
  ref,
) {
  const autoId = useId();
  const inputId = id ?? autoId;
  const hintId = hint ? `${inputId}-hint` : undefined;
  const errorId = error ? `${inputId}-error` : undefined;
  const describedBy = [rest['aria-describedby'], hintId, errorId].filter(Boolean).join(' ') || undefined;
  return (
    <div className={cx('vy-field', className)}>
      <label htmlFor={inputId} className={cx('vy-field__label', hideLabel && 'vy-visually-hidden')}>
        {label}
      </label>
      <Input ref={ref} id={inputId} invalid={Boolean(error) || rest.invalid} {...rest} aria-describedby={describedBy} />
      {hint && !error && (
        <span id={hintId} className="vy-field__hint">
          {hint}
        </span>
      )}
      {error && (
        <span id={errorId} className="vy-field__error" role="alert">
          {error}
        </span>
      )}
    </div>
  );
});
