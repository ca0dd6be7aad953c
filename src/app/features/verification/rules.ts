// Rules of device verification: which picture stands for each SAS emoji name,
// how names are written, and what counts as a verified device.

/** The pictures the SAS grid draws (see ./SasIcon for the drawings). */
export type SasIconId =
  | 'dog' | 'cat' | 'crown' | 'rocket' | 'sparkles' | 'cake' | 'mountain' | 'bug' | 'robot' | 'bird'
  | 'snowflake' | 'shield' | 'fish' | 'puzzle' | 'flower' | 'flag' | 'aeroplane' | 'compass' | 'globe'
  | 'laptop' | 'smartphone' | 'monitor' | 'drum' | 'key' | 'padlock' | 'note' | 'bookmark' | 'pencil'
  | 'paperclip' | 'cross' | 'hourglass' | 'clock' | 'gift' | 'lightbulb' | 'thumbsup' | 'heart' | 'star'
  | 'moon' | 'sun' | 'cloud' | 'flame' | 'umbrella' | 'target' | 'trophy' | 'guitar' | 'camera' | 'eye'
  | 'pinetree' | 'leaf' | 'cherry' | 'cookie' | 'apple' | 'coffee' | 'skull' | 'diamond' | 'palette'
  | 'tick' | 'keysquare';

const ICONS_BY_NAME: Readonly<Record<string, SasIconId>> = {
  dog: 'dog', cat: 'cat', lion: 'crown', horse: 'rocket', rocket: 'rocket', unicorn: 'sparkles', ghost: 'sparkles',
  pig: 'cake', cake: 'cake', elephant: 'mountain', rabbit: 'bug', panda: 'robot', robot: 'robot', rooster: 'bird',
  penguin: 'snowflake', turtle: 'shield', fish: 'fish', octopus: 'puzzle', joker: 'puzzle', butterfly: 'flower',
  flower: 'flower', flag: 'flag', train: 'aeroplane', airplane: 'aeroplane', bicycle: 'compass', ship: 'globe',
  ball: 'globe', globe: 'globe', car: 'laptop', taxi: 'smartphone', bus: 'monitor', hammer: 'drum', drum: 'drum',
  key: 'key', lock: 'padlock', bell: 'note', headphones: 'note', trumpet: 'note', book: 'bookmark', folder: 'bookmark',
  pencil: 'pencil', paperclip: 'paperclip', pin: 'paperclip', scissors: 'cross', x: 'cross', hourglass: 'hourglass',
  clock: 'clock', gift: 'gift', santa: 'gift', lightbulb: 'lightbulb', thumbsup: 'thumbsup', smiley: 'heart',
  heart: 'heart', star: 'star', moon: 'moon', sun: 'sun', cloud: 'cloud', fire: 'flame', umbrella: 'umbrella',
  anchor: 'target', trophy: 'trophy', guitar: 'guitar', camera: 'camera', glasses: 'eye', tree: 'pinetree',
  cactus: 'leaf', mushroom: 'cherry', strawberry: 'cherry', pizza: 'cookie', apple: 'apple', corn: 'apple',
  banana: 'apple', wine: 'coffee', coffee: 'coffee', skull: 'skull', diamond: 'diamond', spade: 'palette', check: 'tick',
};

/** Lower case, letters a to z only: "Thumbs Up" → "thumbsup". */
export function sasLookupName(name: string): string {
  return name.toLowerCase().replace(/[^a-z]/g, '');
}

/** The picture for a SAS emoji name; any name not in the table gets the key in a square. */
export function sasIconFor(name: string): SasIconId {
  return Object.hasOwn(ICONS_BY_NAME, sasLookupName(name)) ? ICONS_BY_NAME[sasLookupName(name)] : 'keysquare';
}

/** Names are shown with the first letter of each word upper case. */
export function sasDisplayName(name: string): string {
  return name.replace(/(^|\s)(\p{L})/gu, (_m, space: string, letter: string) => space + letter.toUpperCase());
}

/** The engine's verification status of a device, as far as it could be read. */
export interface DeviceTrust {
  crossSigningVerified?: boolean;
  /** The general verified state (cross-signed or locally verified). */
  verified?: boolean;
}

/**
 * Whether a device counts as verified. Trust fails closed: a status that is
 * missing or could not be read is not verified.
 */
export function isDeviceTrusted(status: DeviceTrust | null | undefined): boolean {
  if (!status) return false;
  if (typeof status.crossSigningVerified === 'boolean') return status.crossSigningVerified;
  return status.verified === true;
}
