import { Briefcase, Code, Film, Gamepad2, Package, Palette, Shield, Users, Wrench } from 'lucide-react';
import type { IconComponent } from '../../shared/ui';

const ICONS: Record<string, IconComponent> = {
  utilities: Wrench,
  design: Palette,
  games: Gamepad2,
  productivity: Briefcase,
  security: Shield,
  social: Users,
  media: Film,
  developer: Code,
};

/** A store category's icon; a package for categories without one of their own. */
export function categoryIcon(id: string): IconComponent {
  return Object.prototype.hasOwnProperty.call(ICONS, id) ? ICONS[id] : Package;
}
