export { AppsSidebar, AppsMainPanel, useAppsSidebarHeading } from './AppsSection';
