// The whole icon set by name, for icons apps name. Loaded on first use: the
// set is large and only apps need it.
import { Box, icons } from 'lucide-react';
import type { IconComponent } from '../../shared/ui';

export function iconByName(name: string): IconComponent {
  return Object.prototype.hasOwnProperty.call(icons, name) ? (icons as Record<string, IconComponent>)[name] : Box;
}
