// Community web apps: the installed list, the viewer, the store's web-apps
// tab and page, opening from deep links, and the frame rules.
export { WebAppsList } from './WebAppsList';
export { WebAppViewer, WEBAPP_SANDBOX } from './WebAppViewer';
export { StoreWebAppsTab, WebAppPage, opensThroughGateway } from './CommunityWebApps';
export { openInstalledWebApp, openWebAppFromDeepLink, openOutside, currentFrameEnv } from './actions';
export { webAppFrameSource, gatewayFrameOrigin, webAppHost, isWebAddress, ownerName, filterWebApps, type FrameEnv, type WebAppFrame } from './rules';
import './webApps.css';
