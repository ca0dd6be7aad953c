import { useId } from 'react';

export interface LogoProps {
  size?: number;
  /** Accessible name; without one the mark is decorative. */
  label?: string;
  className?: string;
}

/** The product mark. */
export function Logo({ size = 48, label, className }: LogoProps) {
  // useId may contain characters that a url(#…) reference would need escaped.
  const gradient = `vy-logo-${useId().replace(/[^a-zA-Z0-9_-]/g, '')}`;
  return (
    <svg
      className={className}
      width={size}
      height={size}
      viewBox="0 0 64 64"
      role={label ? 'img' : undefined}
      aria-label={label}
      aria-hidden={label ? undefined : true}
    >
      <defs>
        <linearGradient id={gradient} x1="0" y1="0" x2="1" y2="1">
          <stop offset="0" stopColor="#7f9cff" />
          <stop offset="1" stopColor="#8b5cf6" />
        </linearGradient>
      </defs>
      <rect width="64" height="64" rx="18" fill={`url(#${gradient})`} />
      <path d="M19.5 21.5 32 43.5l12.5-22" fill="none" stroke="#fff" strokeWidth="6.5" strokeLinecap="round" strokeLinejoin="round" />
      <circle cx="32" cy="43.5" r="3.25" fill="#fff" />
    </svg>
  );
}
