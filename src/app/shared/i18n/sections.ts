// How the catalogue is split between bundles. The signed-out screens (start,
// login, password reset, update banner) load only these sections; every
// other section is compiled into the messenger bundle and registered before
// any messenger screen renders.
export const SIGNED_OUT_SECTIONS: readonly string[] = ['common', 'error', 'errors', 'auth', 'app_update'];

/**
 * Texts of messenger sections that the start-up screen needs before the
 * messenger has loaded (the stored picture of the chat list): the signed-out
 * module carries these few too; the messenger's module still has them all.
 */
export const SIGNED_OUT_EXTRA_KEYS: readonly string[] = [
  ...['title', 'all_conversations', 'search', 'archive', 'pinned', 'muted', 'unread_count_one', 'unread_count_other', 'role_admin', 'role_mod', 'role_member'].map((k) => `chats.${k}`),
  ...['my_groups', 'count_one', 'count_other', 'tab_my', 'tab_public'].map((k) => `groups.${k}`),
  'timeline.yesterday',
];

export const TEXTS_MODULE_SIGNED_OUT = 'virtual:veyra-texts/signed-out';
export const TEXTS_MODULE_MESSENGER = 'virtual:veyra-texts/messenger';
