// Opening web apps lives with the platform core (deep links use it too).
export { openInstalledWebApp, openWebAppFromDeepLink, openOutside, currentFrameEnv } from '../../system/veyrasys-core';
