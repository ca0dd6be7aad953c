// The two verification dialogs: one for a request that arrives from another
// device of this user, one for a request this device sent. Both follow the
// request's phase and show the seven SAS emoji once the exchange runs.
import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import { ShieldCheck, ShieldQuestion, XCircle } from 'lucide-react';
import { VerificationPhase, type ShowSasCallbacks, type VerificationRequest } from 'matrix-js-sdk/lib/crypto-api';
import { useTranslation } from '../../shared/i18n';
import { Button, Dialog, Icon, Spinner, Text } from '../../shared/ui';
import { sasDisplayName } from './rules';
import { SasIcon } from './SasIcon';
import { isFinished, useSasData, useVerificationRequestPhase, useVerificationRequestReceived } from './useVerification';
import './verification.css';

function Waiting({ text, detail }: { text: string; detail?: string }) {
  return (
    <div className="vy-verification__state" role="status" aria-live="polite">
      <Spinner size="lg" />
      <Text as="p" weight="semibold">
        {text}
      </Text>
      {detail && (
        <Text as="p" tone="muted">
          {detail}
        </Text>
      )}
    </div>
  );
}

function StateCard({ icon, tone, title, text, children }: { icon: typeof ShieldCheck; tone: 'accent' | 'success' | 'danger'; title: string; text?: string; children?: ReactNode }) {
  return (
    <div className="vy-verification__state">
      <span className={`vy-verification__symbol vy-verification__symbol--${tone}`}>
        <Icon icon={icon} size={36} />
      </span>
      <Text as="p" size="lg" weight="semibold">
        {title}
      </Text>
      {text && (
        <Text as="p" tone="muted">
          {text}
        </Text>
      )}
      {children}
    </div>
  );
}

/** The seven emoji and the two answers. */
export function SasGrid({ sas }: { sas: ShowSasCallbacks }) {
  const { t } = useTranslation();
  const [confirming, setConfirming] = useState(false);
  const emoji = sas.sas.emoji ?? [];
  return (
    <div className="vy-sas" data-testid="sas-grid">
      <Text as="p">{t('verification.compare')}</Text>
      <ol className="vy-sas__grid">
        {emoji.map(([symbol, name], i) => (
          <li key={`${i}-${name}`} className="vy-sas__item" data-emoji={symbol}>
            <SasIcon name={name} />
            <span className="vy-sas__name">{sasDisplayName(name)}</span>
          </li>
        ))}
      </ol>
      <div className="vy-sas__actions">
        <Button variant="secondary" disabled={confirming} onClick={() => sas.mismatch()}>
          {t('verification.dont_match')}
        </Button>
        <Button
          disabled={confirming}
          loading={confirming}
          onClick={() => {
            setConfirming(true);
            sas.confirm().catch((error: unknown) => {
              console.warn('[Verification] Confirming the emoji failed:', error instanceof Error ? error.message : error);
              setConfirming(false);
            });
          }}
        >
          {t('verification.they_match')}
        </Button>
      </div>
    </div>
  );
}

/** What both dialogs show from Started on. */
function LaterPhases({ phase, sas, onExit }: { phase: VerificationPhase; sas: ShowSasCallbacks | null; onExit: () => void }): ReactNode {
  const { t } = useTranslation();
  if (phase === VerificationPhase.Started) return sas ? <SasGrid sas={sas} /> : <Waiting text={t('verification.loading_data')} />;
  if (phase === VerificationPhase.Done) {
    return (
      <StateCard icon={ShieldCheck} tone="success" title={t('verification.complete_title')} text={t('verification.complete_text')}>
        <Button onClick={onExit} data-autofocus>
          {t('verification.done')}
        </Button>
      </StateCard>
    );
  }
  if (phase === VerificationPhase.Cancelled) {
    return (
      <StateCard icon={XCircle} tone="danger" title={t('verification.cancelled_title')} text={t('verification.cancelled_text')}>
        <Button variant="secondary" onClick={onExit} data-autofocus>
          {t('common.close')}
        </Button>
      </StateCard>
    );
  }
  return null;
}

function useAccept(request: VerificationRequest): [boolean, () => void] {
  const [accepting, setAccepting] = useState(false);
  const accept = useCallback(() => {
    setAccepting(true);
    request.accept().catch((error: unknown) => {
      console.warn('Failed to accept verification:', error);
      setAccepting(false);
    });
  }, [request]);
  return [accepting, accept];
}

function VerificationFrame({ request, phase, onExit, children }: { request: VerificationRequest; phase: VerificationPhase; onExit: () => void; children: ReactNode }) {
  const { t } = useTranslation();
  // Closing an unfinished request cancels it first.
  const close = () => {
    if (!isFinished(phase)) request.cancel().catch((error: unknown) => console.warn('[Verification] Cancelling failed:', error));
    onExit();
  };
  return (
    <Dialog open size="md" title={t('verification.title')} onClose={close} className="vy-verification">
      <div data-testid="verification-dialog" data-phase={phase}>
        {children}
      </div>
    </Dialog>
  );
}

/** A request from another device of this user. */
export function VeyraReceiveVerificationDialog({ request, onExit }: { request: VerificationRequest; onExit: () => void }) {
  const { t } = useTranslation();
  const phase = useVerificationRequestPhase(request);
  const sas = useSasData(request);
  const [accepting, accept] = useAccept(request);
  let body: ReactNode = null;
  if (phase === VerificationPhase.Requested) {
    body = (
      <StateCard icon={ShieldQuestion} tone="accent" title={t('verification.request_title')} text={t('verification.request_text')}>
        <Button onClick={accept} loading={accepting} data-autofocus>
          {t('verification.accept')}
        </Button>
      </StateCard>
    );
  } else if (phase === VerificationPhase.Ready) {
    body = <Waiting text={t('verification.waiting_start')} />;
  } else {
    body = <LaterPhases phase={phase} sas={sas} onExit={onExit} />;
  }
  return (
    <VerificationFrame request={request} phase={phase} onExit={onExit}>
      {body}
    </VerificationFrame>
  );
}

/** A request this device sent from the device page. */
export function DeviceVerificationModal({ request, onExit }: { request: VerificationRequest; onExit: () => void }) {
  const { t } = useTranslation();
  const phase = useVerificationRequestPhase(request);
  const sas = useSasData(request);
  const [accepting, accept] = useAccept(request);
  const starting = useRef(false);
  useEffect(() => {
    if (phase !== VerificationPhase.Ready || !request.initiatedByMe || starting.current) return;
    starting.current = true;
    request.startVerification('m.sas.v1').catch((error: unknown) => console.warn('Failed to start verification:', error));
  }, [phase, request]);

  let body: ReactNode = null;
  if (phase === VerificationPhase.Requested) {
    body = request.initiatedByMe ? (
      <Waiting text={t('verification.waiting_for_other_device')} detail={t('verification.accept_on_other_device')} />
    ) : (
      <StateCard icon={ShieldQuestion} tone="accent" title={t('verification.request_received')}>
        <Button onClick={accept} loading={accepting} data-autofocus>
          {t('verification.accept')}
        </Button>
      </StateCard>
    );
  } else if (phase === VerificationPhase.Ready) {
    body = <Waiting text={request.initiatedByMe ? t('verification.starting') : t('verification.waiting_other_start')} />;
  } else {
    body = <LaterPhases phase={phase} sas={sas} onExit={onExit} />;
  }
  return (
    <VerificationFrame request={request} phase={phase} onExit={onExit}>
      {body}
    </VerificationFrame>
  );
}

/**
 * Holds the latest request received and shows it when it comes from another
 * device of this user; requests of other users are neither shown nor answered.
 */
export function VeyraReceiveSelfDeviceVerification({ client }: { client: MatrixClient }) {
  const [request, setRequest] = useState<VerificationRequest | null>(null);
  useVerificationRequestReceived(client, setRequest);
  if (!request || !request.isSelfVerification) return null;
  return <VeyraReceiveVerificationDialog key={request.transactionId ?? 'request'} request={request} onExit={() => setRequest(null)} />;
}
