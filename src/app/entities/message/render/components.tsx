// Plain default drawings of the special parts of a message body. Screens
// pass their own styled components; these keep the body readable and safe
// without them.
import { useState, type KeyboardEvent, type ReactNode } from 'react';
import { renderHighlightNodes, useHighlightedCode } from '../../../shared/plugins/code-highlight';
import type { VeyraEmotion } from '../emotions';
import type { MentionPill } from '../permalinks';

export interface EmotionProps {
  emotion: VeyraEmotion;
  /** "inline": 18 px in text; "large": 32 px in a pure-emotion message. */
  size: 'inline' | 'large';
}

export function DefaultEmotion({ emotion, size }: EmotionProps) {
  return (
    <span className={`veyra-emotion veyra-emotion-${size}`} role="img" aria-label={emotion.id} data-emotion={emotion.id}>
      {emotion.emoji}
    </span>
  );
}

export interface LinkProps {
  href: string;
  children: ReactNode;
}

export function DefaultLink({ href, children }: LinkProps) {
  return (
    <a href={href} target="_blank" rel="noreferrer noopener">
      {children}
    </a>
  );
}

export interface PillProps {
  pill: MentionPill;
  /** The pill's text, translated. */
  text: string;
}

export function DefaultPill({ pill, text }: PillProps) {
  const { permalink } = pill;
  const mentioned = permalink.kind === 'user' ? permalink.userId : permalink.roomIdOrAlias;
  return (
    <a
      className={pill.highlighted ? 'veyra-pill veyra-pill-highlighted' : 'veyra-pill'}
      href={pill.href}
      target="_blank"
      rel="noreferrer noopener"
      tabIndex={-1}
      data-mention-id={mentioned}
      data-event-id={permalink.kind === 'event' ? permalink.eventId : undefined}
      data-via={permalink.kind !== 'user' && permalink.viaServers.length > 0 ? permalink.viaServers.join(',') : undefined}
    >
      {text}
    </a>
  );
}

export interface CodeBlockProps {
  /** The language as the sender named it ("js"), or null: the header then reads "Code". */
  language: string | null;
  /** The whole text of the block (what "Copy" copies). */
  code: string;
  lineCount: number;
  /** More than 14 lines: drawn collapsed with an expand button. */
  isLarge: boolean;
  /** The code element holds only text, so it may be highlighted. */
  highlightable: boolean;
  /** The block's content drawn as elements, for blocks that are not plain text. */
  children: ReactNode;
}

export function DefaultCodeBlock({ language, code, highlightable, children }: CodeBlockProps) {
  const tokens = useHighlightedCode(highlightable ? code : '', highlightable ? language : null);
  return (
    <pre className="veyra-code-block" data-language={language ?? undefined}>
      <code className={language ? `hljs language-${language}` : 'hljs'}>{highlightable ? (tokens ? renderHighlightNodes(tokens) : code) : children}</code>
    </pre>
  );
}

export interface SpoilerProps {
  children: ReactNode;
}

/** Hidden until clicked (or Enter/Space while focused); toggles back the same way. */
export function DefaultSpoiler({ children }: SpoilerProps) {
  const [shown, setShown] = useState(false);
  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key === 'Enter' || e.key === ' ') {
      e.preventDefault();
      setShown((s) => !s);
    }
  };
  return (
    <span
      className={shown ? 'veyra-spoiler veyra-spoiler-shown' : 'veyra-spoiler'}
      role="button"
      tabIndex={0}
      aria-pressed={shown}
      onClick={() => setShown((s) => !s)}
      onKeyDown={onKeyDown}
    >
      {children}
    </span>
  );
}

export interface ImageProps {
  /** The "mxc://" source. */
  mxc: string;
  /** An emoticon one line high, else an image at most 296 px wide. */
  emoticon: boolean;
  alt?: string;
  title?: string;
  width?: number;
  height?: number;
  /** The address the caller's media resolver gave, if any. */
  src?: string;
}

export function DefaultImage({ emoticon, alt, title, width, height, src }: ImageProps) {
  if (!src) return alt ? <span>{alt}</span> : null;
  return (
    <img
      className={emoticon ? 'veyra-emoticon' : 'veyra-inline-image'}
      src={src}
      alt={alt ?? ''}
      title={title}
      width={width}
      height={height}
      loading="lazy"
    />
  );
}
