// The messenger's call slots: the registered incoming-call overlay while a
// call rings, the registered active-call panel while one runs, and the
// conference panel. Mounting this also runs the built-in call provider for
// the client. Choices go back through the provider store's call actions; a
// failed action is logged and changes nothing else.
import { useEffect, useState } from 'react';
import type { MatrixClient } from 'matrix-js-sdk';
import { ErrorBoundary } from '../../shared/ui';
import { getVoIPActions, useProviderStore, type CallInfo } from '../../system/veyrasys-core/providers';
import { ConferencePanel } from '../conference';
import { registerCallProvider } from './registerCallProvider';
import { installCallsTestHooks } from './testHooks';

const voip = getVoIPActions();

function logFailure(what: string) {
  return (error: unknown) => console.error(`[Calls] Failed to ${what}:`, error);
}

function IncomingCallSlot() {
  const call = useProviderStore((s) => s.incomingCall);
  const Overlay = useProviderStore((s) => s.incomingCallOverlay);
  if (!call || !Overlay) return null;
  return (
    <ErrorBoundary area="incoming-call" fallback={null} resetKey={call.callId}>
      <Overlay
        call={call}
        onAnswer={(withVideo) => void voip.answerCall(call.callId, withVideo).catch(logFailure('answer call'))}
        onReject={() => void voip.rejectCall(call.callId).catch(logFailure('reject call'))}
      />
    </ErrorBoundary>
  );
}

interface Flags {
  callId: string | null;
  muted: boolean;
  videoOff: boolean;
  sharing: boolean;
}

function ActiveCallSlot() {
  const call = useProviderStore((s) => s.activeCall);
  const Panel = useProviderStore((s) => s.activeCallPanel);
  const [flags, setFlags] = useState<Flags>({ callId: null, muted: false, videoOff: false, sharing: false });
  if (!call || !Panel) return null;
  // Every call becomes active with all flags off.
  const shown = flags.callId === call.callId ? flags : { callId: call.callId, muted: false, videoOff: false, sharing: false };
  const toggle = (run: (callId: string) => Promise<boolean>, key: 'muted' | 'videoOff' | 'sharing', what: string) => () =>
    void run(call.callId)
      .then((value) => setFlags((f) => ({ ...(f.callId === call.callId ? f : { callId: call.callId, muted: false, videoOff: false, sharing: false }), [key]: value })))
      .catch(logFailure(what));
  return (
    <ErrorBoundary area="active-call" fallback={null} resetKey={call.callId}>
      <Panel
        call={call as CallInfo}
        isMuted={shown.muted}
        isVideoOff={shown.videoOff}
        isScreensharing={shown.sharing}
        onEndCall={() => void voip.endCall(call.callId).catch(logFailure('end call'))}
        onToggleMute={toggle(voip.toggleMute, 'muted', 'toggle mute')}
        onToggleVideo={toggle(voip.toggleVideo, 'videoOff', 'toggle video')}
        onToggleScreenshare={toggle(voip.toggleScreenshare, 'sharing', 'toggle screenshare')}
      />
    </ErrorBoundary>
  );
}

export function CallSlots({ client }: { client: MatrixClient }) {
  useEffect(() => {
    if (__VEYRA_TEST_HOOKS__) installCallsTestHooks(client);
    return registerCallProvider(client);
  }, [client]);
  return (
    <>
      <ActiveCallSlot />
      <ConferencePanel client={client} />
      <IncomingCallSlot />
    </>
  );
}
