// The Apps section's own state, shared by its sidebar and main panel.
import { useStore } from 'zustand';
import { createStore } from 'zustand/vanilla';

export type AppsTab = 'myapps' | 'webapps' | 'store' | 'archive';

export interface AppsSectionState {
  selectedAppId: string | null;
  activeTab: AppsTab;
  selectedCategory: string | null;
  selectApp(id: string | null): void;
  /** Any tab but "myapps" also closes the shown app. */
  setActiveTab(tab: AppsTab): void;
  selectCategory(id: string | null): void;
  closeApp(): void;
}

export function createAppsSection() {
  return createStore<AppsSectionState>()((set) => ({
    selectedAppId: null,
    activeTab: 'myapps',
    selectedCategory: null,
    selectApp: (selectedAppId) => set({ selectedAppId }),
    setActiveTab: (activeTab) => set((s) => ({ activeTab, selectedAppId: activeTab === 'myapps' ? s.selectedAppId : null })),
    selectCategory: (selectedCategory) => set({ selectedCategory, selectedAppId: null }),
    closeApp: () => set({ selectedAppId: null, activeTab: 'myapps' }),
  }));
}

export const appsSection = createAppsSection();

export function useAppsSection<T>(selector: (state: AppsSectionState) => T): T {
  return useStore(appsSection, selector);
}
