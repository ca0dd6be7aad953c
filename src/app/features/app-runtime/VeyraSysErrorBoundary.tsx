import { Component, type ErrorInfo, type ReactNode } from 'react';
import { AlertOctagon } from 'lucide-react';
import { t } from '../../shared/i18n';
import { Button, Icon, reportBoundaryError } from '../../shared/ui';
import { createLogger } from '../../system/observability/logger';

const log = createLogger('VeyraSys Runtime');

interface Props {
  appId: string;
  /** Called by "Try Again": the runtime loads the app afresh. */
  onRetry(): void;
  children: ReactNode;
}

interface State {
  error: unknown;
  failed: boolean;
}

/** Keeps an app's drawing failure inside its own area: "Application Error" and a way to load it again. */
export class VeyraSysErrorBoundary extends Component<Props, State> {
  override state: State = { error: null, failed: false };

  static getDerivedStateFromError(error: unknown): State {
    return { error, failed: true };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    log.error(`App ${this.props.appId} failed while drawing:`, error);
    reportBoundaryError(error, `app:${this.props.appId}`, this.props.appId, info.componentStack);
  }

  private readonly retry = () => {
    this.setState({ error: null, failed: false });
    this.props.onRetry();
  };

  override render(): ReactNode {
    if (!this.state.failed) return this.props.children;
    const error = this.state.error;
    let message = 'Unknown error';
    try {
      message = error instanceof Error ? error.message : String(error);
    } catch {
      /* an error whose text cannot be read */
    }
    return (
      <div className="vy-app-error" role="alert">
        <span className="vy-app-error__icon vy-app-error__icon--danger">
          <Icon icon={AlertOctagon} size={32} />
        </span>
        <h2 className="vy-app-error__title">{t('veyrasys.runtime_application_error')}</h2>
        <p className="vy-app-error__body">{t('veyrasys.runtime_encountered_an_error', { appId: this.props.appId })}</p>
        <pre className="vy-app-error__message">{message}</pre>
        <Button onClick={this.retry}>{t('veyrasys.runtime_try_again')}</Button>
      </div>
    );
  }
}
