// The composer: its row, the reply preview, the edit bar and the emotion picker.
import './MessageInput.css';

export { MessageInput, pastedImages, type MessageInputProps } from './MessageInput';
export { EditMessageBar, EmotionForm, EnableEncryptionDialog, ReplyPreview, type EditMessageBarProps } from './ComposerParts';
export { FIELD_MAX_HEIGHT_PX, FIELD_MIN_HEIGHT_PX, useAutoGrow } from './useAutoGrow';
