// How the catalogue is split between bundles. The signed-out screens (start,
// login, password reset, update banner) load only these sections; every
// other section is compiled into the messenger bundle and registered before
// any messenger screen renders.
export const SIGNED_OUT_SECTIONS: readonly string[] = ['common', 'error', 'errors', 'auth', 'app_update'];

export const TEXTS_MODULE_SIGNED_OUT = 'virtual:veyra-texts/signed-out';
export const TEXTS_MODULE_MESSENGER = 'virtual:veyra-texts/messenger';
