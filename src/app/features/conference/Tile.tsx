// One picture of the conference grid: the video track (screen shares fit,
// cameras fill; the local camera mirrored), else the first letter of the
// name; remote audio through a hidden audio element.
import { memo, useEffect, useRef } from 'react';
import { cx } from '../../shared/ui';
import type { MediaTile } from './rules';
import type { TileTrack } from './store';

export interface TileProps {
  tile: MediaTile<TileTrack>;
  label: string;
}

function useAttached<E extends HTMLMediaElement>(track: TileTrack | undefined) {
  const ref = useRef<E>(null);
  useEffect(() => {
    const el = ref.current;
    if (!el || !track) return;
    track.attach(el);
    return () => void track.detach(el);
  }, [track]);
  return ref;
}

export const Tile = memo(function Tile({ tile, label }: TileProps) {
  const video = useAttached<HTMLVideoElement>(tile.videoTrack);
  const audio = useAttached<HTMLAudioElement>(tile.audioTrack);
  return (
    <figure className={cx('vy-conf-tile', tile.isScreenShare && 'vy-conf-tile--screen')} data-testid="conference-tile" data-local={tile.isLocal || undefined} data-user-id={tile.userId}>
      {tile.videoTrack ? (
        <video ref={video} className={cx('vy-conf-tile__video', tile.isLocal && !tile.isScreenShare && 'vy-conf-tile__video--mirrored')} autoPlay playsInline muted aria-label={label} />
      ) : (
        <div className="vy-conf-tile__placeholder" aria-hidden>
          <span>{(label.trim()[0] ?? '?').toUpperCase()}</span>
        </div>
      )}
      {tile.audioTrack && <audio ref={audio} autoPlay hidden data-testid="conference-audio" />}
      <figcaption className="vy-conf-tile__label">{label}</figcaption>
    </figure>
  );
});
