// What the install and uninstall buttons do.
export { installWithGrants as installFromStore, uninstallWithRevocation as uninstallApp } from '../../system/veyrasys-core';
