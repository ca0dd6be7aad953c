// Update checks of the native builds: the gate with its banner, and the
// "Updates" settings page.
export { UpdateGate, UpdateBanner } from './UpdateGate';
export { UpdatesPage } from './UpdatesPage';
export { compareVersions, isRemoteNewer } from './rules';
