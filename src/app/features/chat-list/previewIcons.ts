import { ChartColumn, File, Image, MapPin, Mic, Phone, Smile, Video } from 'lucide-react';
import type { IconComponent } from '../../shared/ui';
import type { RoomPreviewType } from './rules';

/** The icon before a preview line, by what the last message was. */
export const PREVIEW_ICONS: Partial<Record<RoomPreviewType, IconComponent>> = {
  image: Image,
  video: Video,
  audio: Mic,
  voice: Mic,
  file: File,
  location: MapPin,
  sticker: Smile,
  poll: ChartColumn,
  call: Phone,
};
