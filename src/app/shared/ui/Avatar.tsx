import { useState } from 'react';
import { cx } from './cx';
import './Avatar.css';

/** The first letter of a name, skipping a leading "@", "!" or "#". */
export function avatarInitial(name: string): string {
  const trimmed = name.trim().replace(/^[@!#+]/, '');
  const first = [...trimmed][0];
  return first ? first.toUpperCase() : '?';
}

/** A stable hue for a name, so the same user always gets the same colour. */
export function avatarHue(name: string): number {
  let h = 0;
  for (let i = 0; i < name.length; i++) h = (h * 31 + name.charCodeAt(i)) % 360;
  return h;
}

export interface AvatarProps {
  name: string;
  src?: string | null;
  size?: number;
  /** Decorative when a visible name is beside it. */
  decorative?: boolean;
  className?: string;
}

export type Presence = 'online' | 'unavailable' | 'offline';

/**
 * Classes for the wrapper of an avatar (positioned) that draw the user's
 * presence on the avatar's edge, without an element of its own (list rows
 * stay small).
 */
export function presenceClass(presence: Presence): string {
  return `vy-presence vy-presence--${presence}`;
}

/** An image, or the name's initial on a colour of its own when there is none (or it fails). */
export function Avatar({ name, src, size = 36, decorative, className }: AvatarProps) {
  const [failed, setFailed] = useState<string | null>(null);
  const showImage = src && failed !== src;
  return (
    <span
      className={cx('vy-avatar', className)}
      style={{ width: size, height: size, fontSize: Math.round(size * 0.42), ['--vy-avatar-hue' as string]: avatarHue(name) }}
      role={decorative ? undefined : 'img'}
      aria-label={decorative ? undefined : name}
      aria-hidden={decorative || undefined}
    >
      {showImage ? <img src={src} alt="" onError={() => setFailed(src)} draggable={false} /> : avatarInitial(name)}
    </span>
  );
}
