import { describe, expect, it } from 'vitest';
import { folderMenuPosition } from './FolderContextMenu';
import { folderSubmenuOpensLeft } from './FolderSubmenu';

describe('folder menus', () => {
  it.each([
    { at: [100, 100], window: [1280, 800], position: { x: 100, y: 100 } },
    { at: [1200, 700], window: [1280, 800], position: { x: 1070, y: 590 } },
    { at: [2, 3], window: [1280, 800], position: { x: 10, y: 10 } },
  ])('the folder menu at $at stays 10 px inside a $window window', ({ at, window, position }) => {
    expect(folderMenuPosition(at[0], at[1], window[0], window[1])).toEqual(position);
  });

  it.each([
    [860, 1280, false],
    [861, 1280, true],
  ])('a room menu at x %i in a %i px window opens the folder submenu to the left: %s', (x, width, left) => {
    expect(folderSubmenuOpensLeft(x, width)).toBe(left);
  });
});
