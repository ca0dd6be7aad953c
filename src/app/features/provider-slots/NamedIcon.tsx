import { useEffect, useState } from 'react';
import { Box } from 'lucide-react';
import { Icon, type IconComponent } from '../../shared/ui';

type Lookup = (name: string) => IconComponent;
let lookup: Lookup | null = null;
let loading: Promise<Lookup> | null = null;

function loadLookup(): Promise<Lookup> {
  loading ??= import('./iconByName').then((m) => {
    lookup = m.iconByName;
    return m.iconByName;
  });
  return loading;
}

/** An icon of the icon set by its name; a generic box until the set has loaded and for unknown names. */
export function NamedIcon({ name, size = 20 }: { name: string; size?: number }) {
  const [, setLoaded] = useState(lookup !== null);
  useEffect(() => {
    if (lookup) return;
    let alive = true;
    loadLookup().then(
      () => alive && setLoaded(true),
      () => undefined,
    );
    return () => {
      alive = false;
    };
  }, []);
  return <Icon icon={lookup ? lookup(name) : Box} size={size} />;
}
