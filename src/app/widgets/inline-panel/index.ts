export { InlinePanelHost, resolveTitleText, type InlinePanelHostProps } from './InlinePanelHost';
export { renderPanelBody, type PanelBodyContext } from './panelBodies';
