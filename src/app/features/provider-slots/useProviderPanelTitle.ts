import { useProviderStore } from '../../system/veyrasys-core/providers';

/** The registered title of the open provider panel, for the panel's header. */
export function useProviderPanelTitle(type: string | null, props: Readonly<Record<string, unknown>>): string | undefined {
  const appId = type === 'veyrasys-provider' && typeof props.appId === 'string' ? props.appId : null;
  const panelId = typeof props.panelId === 'string' ? props.panelId : null;
  return useProviderStore((s) => (appId && panelId ? s.chatHeaderInlinePanels.get(appId)?.find((p) => p.id === panelId)?.title : undefined));
}
