// The `client` member of the host interface: what any app may ask of the
// messenger (navigate, toast, modal, client info) and what only provider apps
// may change (theme, voice, sounds, chat-header panels, navigation items).
import { isRecord } from '../../../shared/utils/values';
import { VEYRASYS_CONFIG } from '../config';
import type { ChatHeaderInlineRegistration, NavigationMenuItemRegistration } from '../providers';
import type { ModalOptions } from '../dialogQueue';
import { checkedInlineRegistration } from '../providerApps';

export const PROVIDER_SETTINGS_KEY = 'io.veyra.sys.providers';
export const TOAST_EVENT = 'veyrasys:toast';

export interface ClientInfo {
  version: string;
  platform: 'web';
  language: string;
  theme: 'dark' | 'light' | 'system';
}

export interface AppClientApi {
  setVoice(config: unknown): void;
  setTheme(config: unknown): void;
  setSounds(config: unknown): void;
  navigate(path: string): void;
  showToast(message: string, type?: string): void;
  showModal(options: ModalOptions): Promise<boolean>;
  getClientInfo(): ClientInfo;
  registerExtension(pointId: string, registration: Omit<ChatHeaderInlineRegistration, 'appId'>): void;
  unregisterExtension(pointId: string, registrationId: string): void;
  registerNavigationMenuItem(item: { id: string; title: string; icon: string; priority?: number }): void;
  unregisterNavigationMenuItem(itemId: string): void;
}

/** The provider store operations the client member uses. */
export interface ProviderRegistry {
  registerChatHeaderInlinePanel(appId: string, panel: ChatHeaderInlineRegistration): void;
  unregisterChatHeaderInlinePanel(appId: string, panelId: string): void;
  registerNavigationMenuItem(item: NavigationMenuItemRegistration): void;
  unregisterNavigationMenuItem(itemId: string): void;
  /** The app a navigation item belongs to, if it exists. */
  navigationItemOwner(itemId: string): string | undefined;
}

export interface ClientApiDeps {
  appId: string;
  isProvider: boolean;
  gate(permission: string): void;
  navigate(path: string): void;
  showModal(options: ModalOptions): Promise<boolean>;
  providers: ProviderRegistry;
  storage?: Pick<Storage, 'getItem' | 'setItem'>;
  root?: HTMLElement;
  language?: string;
  warn?(message: string): void;
}

type SettingKind = 'voice' | 'theme' | 'sounds';

/** Stores an app's configuration of one kind in the provider settings. */
export function saveProviderSetting(storage: Pick<Storage, 'getItem' | 'setItem'>, kind: SettingKind, appId: string, config: unknown): void {
  let settings: Record<string, unknown> = {};
  try {
    const parsed: unknown = JSON.parse(storage.getItem(PROVIDER_SETTINGS_KEY) ?? '{}');
    if (isRecord(parsed)) settings = parsed;
  } catch {
    /* a broken record starts over */
  }
  const section = isRecord(settings[kind]) ? (settings[kind] as Record<string, unknown>) : {};
  settings[kind] = { ...section, [appId]: config };
  storage.setItem(PROVIDER_SETTINGS_KEY, JSON.stringify(settings));
}

/** Only custom properties ("--name") are set: a theme changes colours, not the layout of the page. */
export function applyThemeCustomizations(root: HTMLElement, customizations: unknown): void {
  if (!isRecord(customizations)) return;
  for (const [name, value] of Object.entries(customizations)) {
    if (!name.startsWith('--') || (typeof value !== 'string' && typeof value !== 'number')) continue;
    root.style.setProperty(name, String(value));
  }
}

export function createClientApi(deps: ClientApiDeps): AppClientApi {
  const storage = () => deps.storage ?? localStorage;
  const warn = deps.warn ?? (() => undefined);
  const providerOnly = (text: string) => {
    if (!deps.isProvider) throw new Error(text);
  };
  const setting = (member: string, kind: SettingKind, permission: string, config: unknown) => {
    providerOnly(`Client API "${member}" is only available to provider apps`);
    deps.gate(permission);
    saveProviderSetting(storage(), kind, deps.appId, config);
  };

  return {
    setVoice: (config) => setting('setVoice', 'voice', 'client.voice.write', config),
    setTheme(config) {
      setting('setTheme', 'theme', 'client.theme.write', config);
      if (isRecord(config)) applyThemeCustomizations(deps.root ?? document.documentElement, config.customizations);
    },
    setSounds: (config) => setting('setSounds', 'sounds', 'client.sounds.write', config),
    navigate: (path) => deps.navigate(String(path)),
    showToast(message, type = 'info') {
      window.dispatchEvent(new CustomEvent(TOAST_EVENT, { detail: { message: String(message), type, appId: deps.appId } }));
    },
    showModal: (options) => deps.showModal(options),
    getClientInfo() {
      const root = deps.root ?? document.documentElement;
      const theme = root.classList.contains('dark') ? 'dark' : root.classList.contains('light') ? 'light' : 'system';
      return { version: VEYRASYS_CONFIG.VERSION || '1.0.0', platform: 'web', language: deps.language ?? navigator.language, theme };
    },
    registerExtension(pointId, registration) {
      providerOnly('registerExtension is only available to provider apps');
      deps.gate('client.inline_panel');
      if (pointId !== 'chat_header_inline') {
        warn(`Extension point ${String(pointId)} is not yet supported`);
        return;
      }
      deps.providers.registerChatHeaderInlinePanel(deps.appId, checkedInlineRegistration(registration, deps.appId));
    },
    unregisterExtension(pointId, registrationId) {
      providerOnly('unregisterExtension is only available to provider apps');
      if (pointId === 'chat_header_inline') deps.providers.unregisterChatHeaderInlinePanel(deps.appId, String(registrationId));
    },
    registerNavigationMenuItem({ id, title, icon, priority }) {
      providerOnly('registerNavigationMenuItem is only available to provider apps');
      // An app changes its own items only.
      const owner = deps.providers.navigationItemOwner(String(id));
      if (owner !== undefined && owner !== deps.appId) throw new Error(`Navigation item ${String(id)} belongs to another app`);
      deps.providers.registerNavigationMenuItem({ id: String(id), title: String(title).slice(0, 200), icon: String(icon).slice(0, 100), appId: deps.appId, order: priority || 100 });
    },
    unregisterNavigationMenuItem(itemId) {
      providerOnly('unregisterNavigationMenuItem is only available to provider apps');
      if (deps.providers.navigationItemOwner(String(itemId)) === deps.appId) deps.providers.unregisterNavigationMenuItem(String(itemId));
    },
  };
}
