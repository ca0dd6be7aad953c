import { Component, type ErrorInfo, type ReactNode } from 'react';
import { t } from '../../shared/i18n';
import { Button, SplashDialog } from '../../shared/ui';
import { clearLoginData } from '../../system/client/lifecycle/logout';
import { captureException } from '../../system/observability/reporting';
import { createLogger } from '../../system/observability/logger';
import { navigationStore } from '../../system/state/navigation';

const log = createLogger('ClientRoot');

interface CrashBoundaryProps {
  children: ReactNode;
  /** Reloads the page (replaceable in tests). */
  reload?: () => void;
  /** Forgets what would reopen straight into the crash (replaceable in tests). */
  forgetCrashedView?: () => void;
}

/** An error while drawing the messenger replaces it by a dialog that lets the user reload or sign out. */
export class CrashBoundary extends Component<CrashBoundaryProps, { crashed: boolean }> {
  override state = { crashed: false };

  static getDerivedStateFromError(): { crashed: boolean } {
    return { crashed: true };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    log.error('The messenger crashed while drawing:', error, info.componentStack);
    captureException(error);
    // "Retry" and a reload start from the room list; the room is kept again once it draws.
    try {
      (this.props.forgetCrashedView ?? (() => navigationStore.getState().forgetRoomAfterCrash()))();
    } catch (forgetError) {
      log.warn('Could not forget the room that was open:', forgetError);
    }
  }

  private readonly retry = () => (this.props.reload ?? (() => window.location.reload()))();

  private readonly logout = () => {
    clearLoginData().catch((error: unknown) => captureException(error));
  };

  override render(): ReactNode {
    if (!this.state.crashed) return this.props.children;
    return (
      <div data-testid="client-crashed" style={{ height: '100%' }}>
        <SplashDialog
          tone="danger"
          title={t('error.messenger_crashed')}
          actions={
            <>
              <Button variant="primary" onClick={this.retry} data-autofocus>
                {t('common.retry')}
              </Button>
              <Button variant="ghost" onClick={this.logout}>
                {t('common.logout')}
              </Button>
            </>
          }
        />
      </div>
    );
  }
}
