// The emoji board: Unicode emoji, recent emoji in account data, and custom
// emoji and stickers from image packs.
import './emojiBoard.css';

export { EmojiBoard, type EmojiBoardProps, type EmojiBoardTab } from './EmojiBoard';
export { EMOJI_GROUPS, buildEmojiIndex, loadEmojiIndex, useEmojiIndex, type EmojiGroupId, type EmojiIndex, type IEmoji } from './emojiData';
export {
  EMOTE_ROOMS_TYPE,
  MAX_PACK_IMAGES,
  ROOM_EMOTES_TYPE,
  USER_EMOTES_TYPE,
  getGlobalImagePacks,
  getRoomImagePacks,
  getUserImagePack,
  imagePackRooms,
  packAvatar,
  packImages,
  parseImagePack,
  parseUsage,
  relevantImagePacks,
  type ImagePack,
  type ImageUsage,
  type PackImage,
} from './imagePacks';
export {
  BOARD_RECENT_EMOJI,
  MAX_RECENT_EMOJI,
  RECENT_EMOJI_TYPE,
  addRecentEmoji,
  getRecentEmojis,
  parseRecentEmoji,
  topRecentEmoji,
  withRecentEmoji,
  type RecentEntry,
} from './recentEmoji';
export { SEARCH_RESULT_LIMIT, SEARCH_SHOWN, searchBoard, type BoardItem } from './search';
export { customEmojiContent, sendCustomEmoji, sendSticker, stickerContent } from './send';
export { useImagePackRooms, useRelevantImagePacks } from './usePacks';
