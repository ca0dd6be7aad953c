// Login, password reset, server choice, About and clearing local data.
export { AuthServerProvider, useAuthServer, type AuthServerState, type AuthConnection } from './AuthServerContext';
export { LoginScreen, type LoginScreenProps } from './LoginScreen';
export { ResetPasswordScreen } from './reset/ResetPasswordScreen';
export { AuthFooter } from './AuthFooter';
export { clearClientData } from './clearData';
export { AUTH_SERVER_STORAGE_KEY } from './serverChoice';
