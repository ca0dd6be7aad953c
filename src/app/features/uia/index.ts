// In-app user-interactive authentication: other features wrap a protected
// request with `makeUIAAction` and mount `UIAPrompt` (or compose the loader,
// overlay and stage form themselves) while it is pending.
export * from './types';
export { makeUIAAction, authDataFromError } from './makeUIAAction';
export { pickSupportedFlow, flowPosition, stageErrorText, passwordStageError, passwordAuth, ssoAuth, ssoFallbackUrl, SUPPORTED_STAGES } from './flows';
export { UIAFlowsLoader, type UIAFlowsLoaderProps } from './UIAFlowsLoader';
export { UIAFlowOverlay, type UIAFlowOverlayProps } from './UIAFlowOverlay';
export { UIAStageForm, UIAPrompt, type UIAStageFormProps, type UIAPromptProps } from './UIAPrompt';
export { PasswordStageDialog, type StageDialogProps } from './PasswordStageDialog';
export { SSOStageDialog } from './SSOStageDialog';
export { StageCard, type StageCardProps } from './StageCard';

if (__VEYRA_TEST_HOOKS__) {
  void import('./testHooks').then((m) => m.installUIATestHooks());
}
