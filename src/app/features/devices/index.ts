// Devices and security status: the device page and the security summary the
// settings screens show.
export { DevicesPage, type DevicesPageProps } from './DevicesPage';
export { SecuritySummary, type SecuritySummaryProps } from './SecuritySummary';
