export { InlinePanelHost, resolveTitleText, type InlinePanelHostProps } from './InlinePanelHost';
export { registerPanelBody, renderPanelBody, type PanelBodyContext, type PanelBodyRenderer } from './panelBodies';
