import { useCallback, useEffect, useState, type ReactNode } from 'react';
import { PasswordStageDialog } from './PasswordStageDialog';
import { SSOStageDialog } from './SSOStageDialog';
import { UIAFlowOverlay } from './UIAFlowOverlay';
import { UIAFlowsLoader } from './UIAFlowsLoader';
import { StageType, type AuthDict, type StageData, type UIAAction } from './types';

export interface UIAStageFormProps {
  stage: StageData;
  userId: string;
  /** Homeserver base URL, for the single sign-on fallback page. */
  baseUrl: string;
  submit: (auth: AuthDict) => Promise<unknown>;
  cancel: () => void;
}

/** The dialog for one in-app stage. */
export function UIAStageForm({ stage, userId, baseUrl, submit, cancel }: UIAStageFormProps) {
  if (stage.type === StageType.Password) return <PasswordStageDialog stage={stage} userId={userId} submit={submit} cancel={cancel} />;
  if (stage.type === StageType.SSO) return <SSOStageDialog stage={stage} baseUrl={baseUrl} submit={submit} cancel={cancel} />;
  return null;
}

export interface UIAPromptProps<T> {
  action: UIAAction<T>;
  userId: string;
  baseUrl: string;
  /** Shown when the server offers no flow the app can complete. */
  unsupported: ReactNode;
}

/**
 * Asks for whatever the server wants before a protected request goes
 * through: the flow loader, the stage overlay and the stage dialogs wired to
 * `action`. Mount it while the action is pending; the action's resolve and
 * reject tell the owner when to unmount it.
 */
export function UIAPrompt<T>({ action, userId, baseUrl, unsupported }: UIAPromptProps<T>) {
  const [authData, setAuthData] = useState(action.authData);
  useEffect(() => setAuthData(action.authData), [action]);
  const submit = useCallback(
    async (auth: AuthDict) => {
      const outcome = await action.callback(auth);
      if (outcome.status === 'auth') setAuthData(outcome.authData);
      return outcome;
    },
    [action],
  );
  return (
    <UIAFlowsLoader authData={authData} unsupported={unsupported}>
      {(flow) => (
        <UIAFlowOverlay authData={authData} flow={flow} onCancel={action.cancelCallback}>
          {(stage) => <UIAStageForm stage={stage} userId={userId} baseUrl={baseUrl} submit={submit} cancel={action.cancelCallback} />}
        </UIAFlowOverlay>
      )}
    </UIAFlowsLoader>
  );
}
