// One-to-one calls: the built-in VoIP provider, its header buttons, the
// incoming-call overlay and the active-call panel.
export { CallSlots } from './CallSlots';
export { CallHeaderActions } from './CallHeaderActions';
export { registerCallProvider } from './registerCallProvider';
export { VOIP_PROVIDER_ID } from './rules';
