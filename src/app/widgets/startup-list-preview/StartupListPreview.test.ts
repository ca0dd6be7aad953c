import { describe, expect, it } from 'vitest';
import { PREVIEW_ICONS } from '../../features/chat-list/previewIcons';
import { PREVIEW_ICON_TYPES } from '../../system/state/rooms/listPreviewReader';

describe('the picture of a row', () => {
  it('keeps an icon for every kind of message whose line the list starts with one', () => {
    expect([...PREVIEW_ICON_TYPES].sort()).toEqual(Object.keys(PREVIEW_ICONS).sort());
  });
});
