// Media: encrypted attachments, the content of media messages, their parts in
// a bubble and the full-screen viewer.
import './media.css';

export {
  MISMATCHED_SHA256,
  decryptAttachment,
  encryptAttachment,
  encryptFile,
  parseEncryptedFile,
  type AttachmentJwk,
  type EncryptedFile,
  type EncryptedFileInfo,
  type EncryptedUpload,
  type ParsedEncryptedFile,
} from './attachmentCrypto';
export {
  AUDIO_KEY,
  EVENT_STICKER,
  MAX_WAVEFORM_SAMPLES,
  VOICE_KEY,
  buildMediaContent,
  buildVoiceContent,
  hasMediaSource,
  msgtypeForMimeType,
  parseWaveform,
  readMediaContent,
  type MediaContentInput,
  type MediaContentView,
  type MediaKind,
  type MediaMsgtype,
  type MediaSource,
  type VoiceContentInput,
} from './content';
export { decryptedMediaType, fileSizeParts, formatDuration, thumbnailBox, THUMBNAIL_MAX_HEIGHT, THUMBNAIL_MAX_WIDTH } from './rules';
export { fetchDecryptedBlob, useDecryptedAttachment, useMessageMedia, PLAIN_THUMBNAIL_SIZE, type DecryptedAttachment, type MessageMedia } from './useMessageMedia';
export { BubbleMedia, MediaUnavailable, saveBlob, type BubbleMediaProps } from './MessageMedia';
export { MediaViewer, MediaViewerHost, type MediaViewerProps } from './MediaViewer';
export { closeMediaViewer, mediaViewerStore, openMediaViewer, type MediaViewerData, type MediaViewerSource } from './viewerStore';
