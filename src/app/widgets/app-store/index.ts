export { AppsSidebar, AppsMainPanel, useAppsSidebarHeading, visibleTabs, TAB_LABEL_MIN_WIDTH, type AppsSidebarProps } from './AppsSection';
export { StoreScreen, openInstalledApp } from './StoreScreen';
