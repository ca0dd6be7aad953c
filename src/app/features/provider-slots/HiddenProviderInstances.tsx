// The provider apps' background instances: each in full mode, hidden, on its
// own, so one that fails shows its error view unseen and touches nothing else.
import { ErrorBoundary } from '../../shared/ui';
import { VeyraSysApp } from '../app-runtime';

export default function HiddenProviderInstances({ ids }: { ids: readonly string[] }) {
  return (
    <div hidden aria-hidden="true" data-testid="provider-apps">
      {ids.map((id) => (
        <ErrorBoundary key={id} area={`provider-app:${id}`} fallback={null}>
          <div data-provider-app={id}>
            <VeyraSysApp appId={id} hideVerifiedBadge />
          </div>
        </ErrorBoundary>
      ))}
    </div>
  );
}
