// The Apps section's parts: its state, the installed and archived lists, the
// store's apps tab, the app page and install dialog, and what installing and
// uninstalling do.
export { appsSection, createAppsSection, useAppsSection, type AppsSectionState, type AppsTab } from './appsSection';
export { InstalledAppsList } from './InstalledAppsList';
export { StoreAppsTab, AppGrid, CategoryChips } from './StoreApps';
export { AppPage } from './AppPage';
export { InstallDialog } from './InstallDialog';
export { AppIcon } from './AppIcon';
export { categoryIcon } from './categoryIcons';
export { installFromStore, uninstallApp } from './actions';
export { useCatalogue, useCategories, useRecommended, useCommunityWebApps, catalogueQueryOptions, CATALOGUE_FRESH_MS } from './useCatalogue';
export { filterCatalogue, filterInstalled, storeHome, categoryMenu, STORE_SECTION_SIZE, RECOMMENDED_LIMIT } from './rules';
export { usePinnedDrag, type PinnedDragProps } from './usePinnedDrag';
export { useRowMenu } from './useRowMenu';
import './apps.css';
