// App permissions on screen: the permission dialog and the grouped list of a
// store record's requested permissions (the grants themselves are the app
// platform core's).
export { PermissionDialog } from './PermissionDialog';
export { PermissionList } from './PermissionList';
export { RiskDot, usePermissionText } from './PermissionText';
