// The chat's drawings of the special parts of a message body: emotion icons,
// code blocks with their header, and images from authenticated media.
import { useEffect, useRef, useState } from 'react';
import { Check, ChevronDown, ChevronUp, Copy } from 'lucide-react';
import {
  type CodeBlockProps,
  type EmotionProps,
  type ImageProps,
  type MessageBodyComponents,
} from '../../entities/message';
import { renderHighlightNodes, useHighlightedCode } from '../../shared/plugins/code-highlight';
import { useTranslation } from '../../shared/i18n';
import { Icon } from '../../shared/ui';
import { useMatrixClient } from '../../system/client/lifecycle/clientContext';
import { authenticatedMediaUrl, useAuthenticatedMedia } from '../../system/matrix';
import { copyText } from './clipboard';
import { EmotionIcon } from './EmotionIcon';

/** How long "Copied" shows after a copy. */
export const COPIED_MS = 1_500;

function BodyEmotion({ emotion, size }: EmotionProps) {
  return <EmotionIcon emotion={emotion} size={size === 'large' ? 32 : 18} label={emotion.id} />;
}

function CodeBlock({ language, code, isLarge, highlightable, children }: CodeBlockProps) {
  const { t } = useTranslation();
  const [expanded, setExpanded] = useState(false);
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  const tokens = useHighlightedCode(highlightable ? code : '', highlightable ? language : null);
  useEffect(() => () => clearTimeout(timer.current), []);

  const onCopy = async () => {
    if (!(await copyText(code))) {
      console.warn('[MessageBody] Failed to copy the code block');
      return;
    }
    setCopied(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPIED_MS);
  };
  const collapsed = isLarge && !expanded;
  return (
    <div className="vy-code" data-language={language ?? undefined}>
      <div className="vy-code__header">
        <span className="vy-code__language">{language ?? t('message.code')}</span>
        <span className="vy-code__actions">
          <button type="button" className="vy-code__chip" onClick={onCopy} aria-live="polite">
            <Icon icon={copied ? Check : Copy} size={13} />
            {copied ? t('message.copied') : t('message.copy')}
          </button>
          {isLarge && (
            <button type="button" className="vy-code__chip" aria-expanded={expanded} onClick={() => setExpanded((e) => !e)}>
              <Icon icon={expanded ? ChevronUp : ChevronDown} size={13} />
              {expanded ? t('message.collapse') : t('message.expand')}
            </button>
          )}
        </span>
      </div>
      <pre className={collapsed ? 'vy-code__pre vy-code__pre--collapsed' : 'vy-code__pre'}>
        <code className={language ? `hljs language-${language}` : 'hljs'}>
          {highlightable ? (tokens ? renderHighlightNodes(tokens) : code) : children}
        </code>
      </pre>
    </div>
  );
}

function AuthenticatedImage({ mxc, emoticon, alt, title, width, height }: ImageProps) {
  const client = useMatrixClient();
  const src = useAuthenticatedMedia(client, authenticatedMediaUrl(client, mxc));
  if (!src) {
    return emoticon ? <span className="vy-emoticon vy-emoticon--pending">{alt ?? ''}</span> : <span className="vy-inline-image vy-inline-image--pending" style={{ aspectRatio: width && height ? `${width} / ${height}` : undefined }} aria-label={alt} />;
  }
  return (
    <img
      className={emoticon ? 'vy-emoticon' : 'vy-inline-image'}
      src={src}
      alt={alt ?? ''}
      title={title}
      width={emoticon ? undefined : width}
      height={emoticon ? undefined : height}
      draggable={false}
    />
  );
}

/** The chat's replacements for the renderer's default drawings. */
export const CHAT_BODY_COMPONENTS: Partial<MessageBodyComponents> = {
  Emotion: BodyEmotion,
  CodeBlock,
  Image: AuthenticatedImage,
};
