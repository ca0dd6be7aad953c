// Which flow the app can complete, and where in it the user is.
import { StageType, type AuthData, type AuthFlow, type StageData } from './types';

/** Stages the app can complete by itself. */
export const SUPPORTED_STAGES: readonly string[] = [StageType.Password, StageType.SSO];

/** The first flow, in the server's order, whose every stage is supported. */
export function pickSupportedFlow(authData: AuthData, supported: readonly string[] = SUPPORTED_STAGES): AuthFlow | null {
  return authData.flows?.find((flow) => flow.stages.length > 0 && flow.stages.every((stage) => supported.includes(stage))) ?? null;
}

export interface FlowPosition {
  stage: StageData;
  /** 1-based. */
  current: number;
  total: number;
}

/** The first stage of `flow` not yet completed, or null when the flow is done. */
export function flowPosition(authData: AuthData, flow: AuthFlow): FlowPosition | null {
  const completed = authData.completed ?? [];
  const next = flow.stages.find((stage) => !completed.includes(stage));
  if (next === undefined) return null;
  const done = flow.stages.filter((stage) => completed.includes(stage)).length;
  return {
    current: done + 1,
    total: flow.stages.length,
    stage: {
      type: next,
      info: authData.params?.[next],
      session: authData.session,
      errorCode: authData.errcode,
      error: authData.error,
    },
  };
}

/** "M_X: text" for an attempt's error. */
export function stageErrorText(stage: Pick<StageData, 'errorCode' | 'error'>): string | null {
  if (!stage.errorCode) return null;
  return `${stage.errorCode}: ${stage.error ?? ''}`;
}

/** The in-app password stage's message: none for the first challenge, a plain one for a wrong password. */
export function passwordStageError(stage: Pick<StageData, 'errorCode' | 'error'>, invalidPassword: string): string | null {
  if (!stage.errorCode || stage.errorCode === 'M_UNAUTHORIZED') return null;
  if (stage.errorCode === 'M_FORBIDDEN') return invalidPassword;
  return stageErrorText(stage);
}

export function passwordAuth(userId: string, password: string, session?: string): Record<string, unknown> {
  return {
    type: StageType.Password,
    identifier: { type: 'm.id.user', user: userId },
    password,
    ...(session !== undefined ? { session } : {}),
  };
}

export function ssoAuth(session?: string): Record<string, unknown> {
  return session !== undefined ? { session } : {};
}

export function ssoFallbackUrl(baseUrl: string, session: string): string {
  return `${baseUrl.replace(/\/+$/, '')}/_matrix/client/v3/auth/m.login.sso/fallback/web?session=${encodeURIComponent(session)}`;
}
