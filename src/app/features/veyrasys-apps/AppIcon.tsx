import { useState } from 'react';
import { Globe, Package } from 'lucide-react';
import { Icon } from '../../shared/ui';

export interface AppIconProps {
  src: string | null | undefined;
  size?: number;
  /** Leave the place empty when the image fails (installed rows) instead of showing a generic icon. */
  hideOnError?: boolean;
  /** The generic icon: a package (apps) or a globe (web apps). */
  fallback?: 'package' | 'globe';
}

/** An app's icon; a generic icon when there is none or it fails to load. */
export function AppIcon({ src, size = 40, hideOnError = false, fallback = 'package' }: AppIconProps) {
  const [failed, setFailed] = useState<string | null>(null);
  const broken = !src || failed === src;
  if (broken && hideOnError && src) return <span className="vy-app-icon vy-app-icon--empty" style={{ width: size, height: size }} aria-hidden="true" />;
  if (broken) {
    return (
      <span className="vy-app-icon vy-app-icon--fallback" style={{ width: size, height: size }} aria-hidden="true">
        <Icon icon={fallback === 'globe' ? Globe : Package} size={Math.round(size * 0.55)} />
      </span>
    );
  }
  return <img className="vy-app-icon" src={src} alt="" width={size} height={size} loading="lazy" onError={() => setFailed(src)} />;
}
