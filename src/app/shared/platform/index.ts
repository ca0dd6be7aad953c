export * from './shell';
export * from './releaseStamp';
export * from './appPlatform';
export { UI_GLOBAL_NAMES, publishUiGlobals, readUiGlobals, type UiGlobals } from './uiGlobals';
export * from './bridge';
