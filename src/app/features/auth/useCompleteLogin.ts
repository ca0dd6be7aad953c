import { useCallback } from 'react';
import { useNavigate } from 'react-router';
import { deleteAfterLoginRedirectPath, getAfterLoginRedirectPath } from '../../shared/routes/afterLoginRedirect';
import { storeLoginSession, type LoginResult } from './login';
import { afterLoginTarget } from './rules';
import { sendSlidingRequestAtBoot } from '../../system/client/lifecycle/slidingSyncEarly';

/** Stores the session, then goes to the return path (read once and forgotten) or the messenger. */
export function useCompleteLogin(): (result: LoginResult) => Promise<void> {
  const navigate = useNavigate();
  return useCallback(
    async (result: LoginResult) => {
      const stored = storeLoginSession(result);
      // The first sync goes out while the session is being stored (a failed store drops it).
      void import('../../system/client/lifecycle/loginSync').then((m) => m.sendFirstSyncAtLogin(result, stored)).catch(() => undefined);
      // On sliding sync, the chat list's first screen instead.
      sendSlidingRequestAtBoot(result);
      await stored;
      const target = afterLoginTarget(getAfterLoginRedirectPath());
      deleteAfterLoginRedirectPath();
      await navigate(target, { replace: true });
    },
    [navigate],
  );
}
