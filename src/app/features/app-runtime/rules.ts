// Pure rules of the app runtime: which component of a bundle to show, how a
// load failure is classified and worded, and when an instance is ready.
import { LOADER_ERRORS, type VeyraSysBundleModule } from '../../system/veyrasys-core';

export type AppDisplayMode = 'default' | 'full-screen' | 'full-chat';
export type AppErrorKind = 'not-found' | 'security' | 'load';

export const NO_COMPONENT_ERROR = 'App component not found in bundle';
export const GENERIC_LOAD_ERROR = 'Failed to load application';
export const INVALID_ID_ERROR = 'This app id cannot be loaded';

/** What React can draw as a component: a function, a class, or an exotic object (memo, forwardRef, lazy). */
export function isComponentLike(value: unknown): boolean {
  if (typeof value === 'function') return true;
  return typeof value === 'object' && value !== null && typeof (value as { $$typeof?: unknown }).$$typeof === 'symbol';
}

export interface AppComponents<C> {
  main: C | null;
  inline: C | null;
  fullScreen: C | null;
  /** The full-screen component came from `FullScreenContent` (not the older `FullChatPanel`). */
  explicitFullScreen: boolean;
}

/** The bundle's components: default, else `Browser`, else `App` as the main one. */
export function pickComponents<C>(module: VeyraSysBundleModule): AppComponents<C> {
  const pick = (value: unknown) => (isComponentLike(value) ? (value as C) : null);
  const main = pick(module.default) ?? pick(module.Browser) ?? pick(module.App);
  const explicit = pick(module.FullScreenContent);
  return { main, inline: pick(module.InlinePanelContent), fullScreen: explicit ?? pick(module.FullChatPanel), explicitFullScreen: explicit !== null };
}

export function classifyAppError(text: string): AppErrorKind {
  if (text.includes('404') || text.includes('Not Found')) return 'not-found';
  if (text.includes('Security') || text.includes('signature')) return 'security';
  return 'load';
}

/** The component shown in full mode for a display mode. */
export function fullModeComponent<C>(components: AppComponents<C>, displayMode: AppDisplayMode): C | null {
  if ((displayMode === 'full-screen' || displayMode === 'full-chat') && components.fullScreen) return components.fullScreen;
  return components.main;
}

export interface LocalizedText {
  key: string;
  values?: Record<string, string>;
}

const FIXED: Array<[string, string]> = [
  [LOADER_ERRORS.timeout, 'veyrasys.runtime_error_timeout'],
  [LOADER_ERRORS.securityPrefix + LOADER_ERRORS.unsigned, 'veyrasys.runtime_error_unsigned'],
  [LOADER_ERRORS.securityPrefix + LOADER_ERRORS.badSignature, 'veyrasys.runtime_error_bad_signature'],
  [LOADER_ERRORS.securityPrefix + LOADER_ERRORS.untrustedKey, 'veyrasys.runtime_error_untrusted_key'],
  [NO_COMPONENT_ERROR, 'veyrasys.runtime_error_no_component'],
  [GENERIC_LOAD_ERROR, 'veyrasys.runtime_error_generic'],
  [INVALID_ID_ERROR, 'veyrasys.runtime_error_invalid_id'],
];

/** A failure's text as a catalogue key; texts the runtime does not know are shown as they came. */
export function describeLoadError(text: string): LocalizedText | null {
  const fixed = FIXED.find(([known]) => known === text);
  if (fixed) return { key: fixed[1] };
  if (text.startsWith('Failed to fetch bundle: ')) return { key: 'veyrasys.runtime_error_fetch', values: { detail: text.slice('Failed to fetch bundle: '.length) } };
  if (text.startsWith(LOADER_ERRORS.securityPrefix)) return { key: 'veyrasys.runtime_error_security', values: { detail: text.slice(LOADER_ERRORS.securityPrefix.length) } };
  return null;
}
