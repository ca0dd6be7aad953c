/** Classes the toolkit needs on the body, beside the theme's own classes. */
export const UI_CONFIG_CLASSES: readonly string[] = ['veyra-ui'];

/** Id of the element every overlay, menu and dialog is mounted into. */
export const PORTAL_ROOT_ID = 'portal-root';
