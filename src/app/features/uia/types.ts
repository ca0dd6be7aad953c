// User-interactive authentication, as the Client-Server API describes it: a
// protected request answered with 401 and the stages still to complete.

export interface AuthFlow {
  stages: string[];
}

/** The authentication state a 401 carries. */
export interface AuthData {
  flows?: AuthFlow[];
  completed?: string[];
  params?: Record<string, Record<string, unknown> | undefined>;
  session?: string;
  /** About the last attempt. */
  errcode?: string;
  error?: string;
}

/** The `auth` member of a repeated request. */
export type AuthDict = Record<string, unknown>;

/** What a stage dialog is given. */
export interface StageData {
  type: string;
  info?: Record<string, unknown>;
  session?: string;
  errorCode?: string;
  error?: string;
}

export const StageType = {
  Password: 'm.login.password',
  SSO: 'm.login.sso',
  EmailIdentity: 'm.login.email.identity',
} as const;

/** What retrying a protected request led to. */
export type UIAOutcome<T> = { status: 'auth'; authData: AuthData } | { status: 'done'; result: T };

export interface UIAAction<T> {
  authData: AuthData;
  /** Retries the request with `auth`; another 401 gives the next state, success the result. */
  callback: (auth?: AuthDict) => Promise<UIAOutcome<T>>;
  /** Gives up: the protected operation fails with `UIACancelledError`. */
  cancelCallback: () => void;
}

export class UIACancelledError extends Error {
  constructor() {
    super('Authentication cancelled');
    this.name = 'UIACancelledError';
  }
}
