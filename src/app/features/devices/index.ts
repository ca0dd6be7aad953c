// Devices and security status: the device page, the security summary the
// settings screens show, and the composer's device status.
export { DevicesPage, type DevicesPageProps } from './DevicesPage';
export { SecuritySummary, type SecuritySummaryProps } from './SecuritySummary';
export { DeviceStatus } from './DeviceStatus';
export { setDevicesPageOpener, openDevicesPage } from './devicesPageOpener';
export { loadSecurityStatus } from './deviceSecurity';
