import { useState } from 'react';
import { Package } from 'lucide-react';
import { Icon } from '../../shared/ui';

/** An app's store icon; a generic box when there is none or it fails to load. */
export function AppIcon({ src, size = 40 }: { src: string; size?: number }) {
  const [failed, setFailed] = useState(false);
  if (!src || failed) {
    return (
      <span className="vy-app-icon vy-app-icon--fallback" style={{ width: size, height: size }} aria-hidden="true">
        <Icon icon={Package} size={Math.round(size * 0.55)} />
      </span>
    );
  }
  return <img className="vy-app-icon" src={src} alt="" width={size} height={size} loading="lazy" onError={() => setFailed(true)} />;
}
