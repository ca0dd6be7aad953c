// The Apps section's parts: its state, the installed list, the store and the
// install dialog, and what installing and uninstalling do.
export { appsSection, createAppsSection, useAppsSection, type AppsSectionState, type AppsTab } from './appsSection';
export { InstalledAppsList } from './InstalledAppsList';
export { StoreScreen } from './StoreScreen';
export { InstallDialog } from './InstallDialog';
export { AppIcon } from './AppIcon';
export { installFromStore, uninstallApp } from './actions';
export { useCatalogue, useCategories } from './useCatalogue';
export { filterCatalogue, filterInstalled } from './rules';
import './apps.css';
