// Running Veyra Sys apps: the runtime component, the app window of the Apps
// section, the full-screen container and the dialogs apps ask for.
export { VeyraSysApp, type VeyraSysAppProps, type InlineMode } from './VeyraSysApp';
export { VeyraSysAppRunner, requestBack, BACK_REQUEST_EVENT, type VeyraSysAppRunnerProps } from './VeyraSysAppRunner';
export { FullScreenAppContainer, type FullScreenAppContainerProps } from './FullScreenAppContainer';
export { ModalRequestDialog, CryptoConfirmDialog } from './AppDialogs';
export { AppErrorView } from './AppErrorView';
export { VeyraSysErrorBoundary } from './VeyraSysErrorBoundary';
export { APP_UI_KIT, type AppUiKit } from './uiKit';
export { cn } from './cn';
export { classifyAppError, describeLoadError, pickComponents, type AppDisplayMode } from './rules';
