import { Component, type ErrorInfo, type ReactNode } from 'react';

/** Where caught drawing errors go; the client core installs its reporter at start. */
export type BoundaryErrorReporter = (error: unknown, context: { area: string; componentStack?: string | null }) => void;

let reporter: BoundaryErrorReporter = () => undefined;
const reportedKeys = new Set<string>();
const REPORTED_KEYS_MAX = 500;

export function setErrorBoundaryReporter(next: BoundaryErrorReporter): void {
  reporter = next;
}

/** Reports a caught error, once per `reportKey` (a row drawn again after scrolling is not reported again). */
export function reportBoundaryError(error: unknown, area: string, reportKey?: string, componentStack?: string | null): void {
  if (reportKey !== undefined) {
    const key = `${area}\u0000${reportKey}`;
    if (reportedKeys.has(key)) return;
    if (reportedKeys.size >= REPORTED_KEYS_MAX) reportedKeys.clear();
    reportedKeys.add(key);
  }
  try {
    reporter(error, { area, componentStack });
  } catch {
    /* a failing reporter never takes the boundary down */
  }
}

export interface ErrorBoundaryProps {
  children: ReactNode;
  /** What is drawn instead of the children after they threw. */
  fallback: ReactNode | ((error: unknown, retry: () => void) => ReactNode);
  /** The part of the screen, for the report ("timeline-row", "provider:<id>" …). */
  area: string;
  /** Reports once per key; without a key every catch is reported. */
  reportKey?: string;
  /** A change of this value clears the error and draws the children again. */
  resetKey?: unknown;
}

interface ErrorBoundaryState {
  error: unknown;
  failed: boolean;
  resetKey: unknown;
}

/** Keeps a drawing error inside its own part of the screen. */
export class ErrorBoundary extends Component<ErrorBoundaryProps, ErrorBoundaryState> {
  override state: ErrorBoundaryState = { error: null, failed: false, resetKey: this.props.resetKey };

  static getDerivedStateFromError(error: unknown): Partial<ErrorBoundaryState> {
    return { error, failed: true };
  }

  static getDerivedStateFromProps(props: ErrorBoundaryProps, state: ErrorBoundaryState): Partial<ErrorBoundaryState> | null {
    if (props.resetKey !== state.resetKey) return { resetKey: props.resetKey, failed: false, error: null };
    return null;
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    reportBoundaryError(error, this.props.area, this.props.reportKey, info.componentStack);
  }

  private readonly retry = () => this.setState({ failed: false, error: null });

  override render(): ReactNode {
    if (!this.state.failed) return this.props.children;
    const { fallback } = this.props;
    return typeof fallback === 'function' ? fallback(this.state.error, this.retry) : fallback;
  }
}
