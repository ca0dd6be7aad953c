export { StartupListPreview } from './StartupListPreview';
