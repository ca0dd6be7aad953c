// The active-call panel: a corner panel by default, or covering the window;
// the peer, the media view, the state, the duration and the controls.
import { useEffect, useRef, useState } from 'react';
import { Expand, Maximize2, Mic, MicOff, Minimize, Minimize2, MonitorUp, PhoneOff, Video, VideoOff } from 'lucide-react';
import { useTranslation } from '../../shared/i18n';
import { IconButton, cx } from '../../shared/ui';
import type { ActiveCallPanelProps } from '../../system/veyrasys-core/providers';
import { useElementFullscreen } from '../conference';
import { MediaView } from './MediaView';
import { cornerPanelWidth, formatElapsed, peerLabel } from './rules';
import './calls.css';

function useElapsed(startedAt: number | undefined, running: boolean): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!running) return;
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, [running]);
  return startedAt === undefined ? 0 : (now - startedAt) / 1000;
}

export function ActiveCallPanel(props: ActiveCallPanelProps) {
  const { call, isMuted, isVideoOff, isScreensharing } = props;
  const { t } = useTranslation();
  const [expanded, setExpanded] = useState(false);
  const ref = useRef<HTMLElement>(null);
  const fullscreen = useElementFullscreen(ref);
  const name = peerLabel(call);
  const elapsed = useElapsed(call.startedAt, call.state === 'connected');

  const collapse = async () => {
    await fullscreen.exit();
    setExpanded(false);
  };

  return (
    <section
      ref={ref}
      className={cx('vy-call-panel', expanded ? 'vy-call-panel--expanded' : 'vy-call-panel--corner')}
      style={expanded ? undefined : { width: cornerPanelWidth(call.isVideo) }}
      aria-label={t('calls.panel_label', { name })}
      data-testid="active-call-panel"
      data-call-state={call.state}
    >
      <header className="vy-call-panel__head">
        <div className="vy-call-panel__titles">
          <span className="vy-call-panel__caption">{call.direction === 'incoming' ? t('calls.incoming_call') : t('calls.outgoing_call')}</span>
          <span className="vy-call-panel__peer">{name}</span>
        </div>
        <span className="vy-call-panel__state" data-testid="call-state">
          {t(`calls.state_${call.state}`)}
          {call.state === 'connected' && <time data-testid="call-duration"> · {formatElapsed(elapsed)}</time>}
        </span>
        {expanded ? (
          <>
            <IconButton icon={fullscreen.isFullscreen ? Minimize : Expand} label={fullscreen.isFullscreen ? t('calls.exit_fullscreen') : t('calls.fullscreen')} onClick={() => void fullscreen.toggle()} />
            <IconButton icon={Minimize2} label={t('calls.collapse')} onClick={() => void collapse()} />
          </>
        ) : (
          <IconButton icon={Maximize2} label={t('calls.expand')} onClick={() => setExpanded(true)} />
        )}
      </header>
      <MediaView call={call} isVideoOff={isVideoOff} expanded={expanded} />
      <div className="vy-call-panel__controls" role="toolbar" aria-label={t('calls.controls')}>
        <IconButton icon={isMuted ? MicOff : Mic} label={isMuted ? t('calls.unmute') : t('calls.mute')} variant={isMuted ? 'danger' : 'secondary'} aria-pressed={isMuted} onClick={props.onToggleMute} />
        <IconButton icon={isVideoOff ? VideoOff : Video} label={isVideoOff ? t('calls.camera_on') : t('calls.camera_off')} variant={isVideoOff ? 'danger' : 'secondary'} aria-pressed={isVideoOff} onClick={props.onToggleVideo} />
        <IconButton icon={MonitorUp} label={isScreensharing ? t('calls.stop_sharing') : t('calls.share_screen')} variant={isScreensharing ? 'danger' : 'secondary'} aria-pressed={isScreensharing} onClick={props.onToggleScreenshare} />
        <IconButton icon={PhoneOff} label={t('calls.end')} variant="danger" onClick={props.onEndCall} />
      </div>
    </section>
  );
}
