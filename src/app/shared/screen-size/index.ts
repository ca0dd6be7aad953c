export * from './screenSize';
export { ScreenSizeProvider, useScreenSize } from './ScreenSizeProvider';
