// Binds a call's media feeds to the screen: the remote camera (whose element
// also plays the call's audio, the one audio source), a remote screen share
// as the main picture with the camera moved to a corner tile, and the muted
// local self-view.
import { useEffect, useReducer, useRef } from 'react';
import { CallEvent } from 'matrix-js-sdk/lib/webrtc/call';
import type { CallFeed } from 'matrix-js-sdk/lib/webrtc/callFeed';
import { useTranslation } from '../../shared/i18n';
import { cx } from '../../shared/ui';
import type { CallInfo } from '../../system/veyrasys-core/providers';
import { callRegistry } from './callRegistry';
import { chooseFeeds, peerLabel } from './rules';

function useBoundStream(stream: MediaStream | null | undefined) {
  const ref = useRef<HTMLVideoElement>(null);
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    const next = stream ?? null;
    if (el.srcObject === next) return;
    el.srcObject = next;
    // A refused start is ignored: playback follows once the platform allows it.
    if (next) void el.play().catch(() => undefined);
  }, [stream]);
  return ref;
}

const hasVideo = (feed: CallFeed | undefined) => Boolean(feed?.stream?.getVideoTracks().length) && !feed?.isVideoMuted();

export function MediaView({ call, isVideoOff, expanded }: { call: CallInfo; isVideoOff: boolean; expanded: boolean }) {
  const { t } = useTranslation();
  const [, bump] = useReducer((n: number) => n + 1, 0);
  const live = callRegistry.get(call.callId);
  useEffect(() => {
    if (!live) return;
    live.on(CallEvent.FeedsChanged, bump);
    live.on(CallEvent.State, bump);
    return () => {
      live.removeListener(CallEvent.FeedsChanged, bump);
      live.removeListener(CallEvent.State, bump);
    };
  }, [live]);

  const feeds = live ? chooseFeeds(live.getRemoteFeeds(), live.getLocalFeeds()) : {};
  const remote = useBoundStream(feeds.remoteMedia?.stream);
  const screen = useBoundStream(feeds.remoteScreen?.stream);
  const local = useBoundStream(feeds.local?.stream);
  const name = peerLabel(call);
  const showVideo = (call.isVideo && !isVideoOff) || hasVideo(feeds.remoteMedia) || Boolean(feeds.remoteScreen);
  const screenMain = Boolean(feeds.remoteScreen);

  return (
    <div className={cx('vy-call-media', showVideo ? 'vy-call-media--video' : 'vy-call-media--voice')} data-testid="call-media">
      <video
        ref={screen}
        className={cx('vy-call-media__main', !screenMain && 'vy-call-media__hidden')}
        autoPlay
        playsInline
        muted
        aria-label={t('calls.remote_screen', { name })}
      />
      <video
        ref={remote}
        className={cx(screenMain ? 'vy-call-media__corner-tile' : 'vy-call-media__main', !showVideo && 'vy-call-media__hidden')}
        autoPlay
        playsInline
        data-testid="call-remote-media"
        aria-label={t('calls.remote_video', { name })}
      />
      {call.isVideo && <video ref={local} className={cx('vy-call-media__self', isVideoOff && 'vy-call-media__hidden')} autoPlay playsInline muted aria-label={t('calls.self_view')} />}
      {!showVideo && expanded && (
        <div className="vy-call-media__placeholder" aria-hidden>
          <span>{(name.replace(/^@/, '')[0] ?? '?').toUpperCase()}</span>
        </div>
      )}
    </div>
  );
}
