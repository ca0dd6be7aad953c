// Facts fixed when the web client is built.

/** Version of this web client (the package version). */
export const WEB_VERSION: string = __VEYRA_WEB_VERSION__;

export type ClientType = 'web' | 'desktop' | 'android' | 'ios';
export const CLIENT_TYPE: ClientType = 'desktop';

export const PRODUCT_NAME = 'Veyra';

/** Path the client is served under. */
export const BASE_PATH = '/';

export const IS_PRODUCTION: boolean = import.meta.env.PROD;
