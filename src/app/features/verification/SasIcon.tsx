// The drawing for each SAS picture.
import {
  Apple, Bird, Bookmark, Bot, Bug, Cake, Camera, Cat, Check, Cherry, Clock, Cloud, Coffee, Compass, Cookie, Crown,
  Diamond, Dog, Drum, Eye, Fish, Flag, Flame, Flower, Gift, Globe, Guitar, Heart, Hourglass, Key, KeySquare, Laptop,
  Leaf, Lightbulb, Lock, Monitor, Moon, Mountain, Music, Palette, Paperclip, Pencil, Plane, Puzzle, Rocket, Shield,
  Skull, Smartphone, Snowflake, Sparkles, Star, Sun, Target, ThumbsUp, TreePine, Trophy, Umbrella, X,
} from 'lucide-react';
import { Icon, type IconComponent } from '../../shared/ui';
import { sasIconFor, type SasIconId } from './rules';

const DRAWINGS: Record<SasIconId, IconComponent> = {
  dog: Dog, cat: Cat, crown: Crown, rocket: Rocket, sparkles: Sparkles, cake: Cake, mountain: Mountain, bug: Bug,
  robot: Bot, bird: Bird, snowflake: Snowflake, shield: Shield, fish: Fish, puzzle: Puzzle, flower: Flower, flag: Flag,
  aeroplane: Plane, compass: Compass, globe: Globe, laptop: Laptop, smartphone: Smartphone, monitor: Monitor, drum: Drum,
  key: Key, padlock: Lock, note: Music, bookmark: Bookmark, pencil: Pencil, paperclip: Paperclip, cross: X,
  hourglass: Hourglass, clock: Clock, gift: Gift, lightbulb: Lightbulb, thumbsup: ThumbsUp, heart: Heart, star: Star,
  moon: Moon, sun: Sun, cloud: Cloud, flame: Flame, umbrella: Umbrella, target: Target, trophy: Trophy, guitar: Guitar,
  camera: Camera, eye: Eye, pinetree: TreePine, leaf: Leaf, cherry: Cherry, cookie: Cookie, apple: Apple, coffee: Coffee,
  skull: Skull, diamond: Diamond, palette: Palette, tick: Check, keysquare: KeySquare,
};

export function SasIcon({ name, size = 32 }: { name: string; size?: number }) {
  const id = sasIconFor(name);
  return (
    <span className="vy-sas__icon" data-icon={id}>
      <Icon icon={DRAWINGS[id]} size={size} />
    </span>
  );
}
