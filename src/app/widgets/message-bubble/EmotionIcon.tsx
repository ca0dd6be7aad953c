// The eight emotions drawn as icons of the icon set, each in its own tone.
import { CircleAlert, CircleHelp, Flame, Heart, Laugh, Sparkles, ThumbsDown, ThumbsUp } from 'lucide-react';
import { parseMessageForDisplay, type EmotionIcon as EmotionIconName, type VeyraEmotion } from '../../entities/message';
import { useTranslation } from '../../shared/i18n';
import type { IconComponent } from '../../shared/ui';

export const EMOTION_GLYPHS: Readonly<Record<EmotionIconName, IconComponent>> = {
  'thumbs-up': ThumbsUp,
  heart: Heart,
  smile: Laugh,
  sparkles: Sparkles,
  'help-circle': CircleHelp,
  'alert-circle': CircleAlert,
  'thumbs-down': ThumbsDown,
  flame: Flame,
};

export interface EmotionIconProps {
  emotion: VeyraEmotion;
  size: number;
  /** Named by the emotion's label (or its id) for screen readers; hidden when decorative. */
  decorative?: boolean;
  /** The accessible name; the translated label by default. */
  label?: string;
}

export function EmotionIcon({ emotion, size, decorative, label }: EmotionIconProps) {
  const { t } = useTranslation();
  const Glyph = EMOTION_GLYPHS[emotion.icon];
  return (
    <span
      className={`vy-emotion vy-emotion--${emotion.id}`}
      style={{ width: size, height: size }}
      role={decorative ? undefined : 'img'}
      aria-label={decorative ? undefined : (label ?? t(emotion.labelKey))}
      aria-hidden={decorative || undefined}
      data-emotion={emotion.id}
    >
      <Glyph width={size} height={size} strokeWidth={2} aria-hidden focusable="false" />
    </span>
  );
}

/** A one-line text (quotes, previews) with its emotions as small icons; line breaks read as spaces. */
export function SnippetText({ text, size = 14 }: { text: string; size?: number }) {
  return (
    <>
      {parseMessageForDisplay(text.replace(/\s*\n\s*/g, ' ')).map((segment, i) =>
        typeof segment === 'string' ? segment : <EmotionIcon key={i} emotion={segment} size={size} label={segment.id} />,
      )}
    </>
  );
}
