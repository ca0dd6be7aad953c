import { NotificationCountType } from 'matrix-js-sdk';
import { afterEach, describe, expect, it } from 'vitest';
import { makeClient, makeRoom } from '../../system/matrix/testing/fixtures';
import { NAVIGATION_DEFAULTS, navigationStore } from '../../system/state/navigation';
import { unreadStore } from '../../system/state/unread';
import { createScreenState, SCREEN_DEFAULTS, type SettingsPage } from './screenState';
import { createMessengerActions } from './useMessengerActions';

afterEach(() => {
  navigationStore.setState({ ...NAVIGATION_DEFAULTS });
  unreadStore.reset([]);
});

const nav = () => navigationStore.getState();

describe('screen state', () => {
  it.each<{ name: string; steps: (s: ReturnType<ReturnType<typeof createScreenState>['getState']>) => void; expected: Partial<typeof SCREEN_DEFAULTS> }>([
    { name: 'choosing "devices" opens the devices page', steps: (s) => s.chooseSettingsPage('devices'), expected: { settingsPage: 'devices', devicesPageOpen: true } },
    {
      name: 'choosing another page closes it',
      steps: (s) => {
        s.chooseSettingsPage('devices');
        s.chooseSettingsPage('privacy' as SettingsPage);
      },
      expected: { settingsPage: 'privacy', devicesPageOpen: false },
    },
    {
      name: 'closing the devices page clears "devices" as the chosen page',
      steps: (s) => {
        s.chooseSettingsPage('devices');
        s.closeDevicesPage();
      },
      expected: { settingsPage: null, devicesPageOpen: false },
    },
    {
      name: 'a section change resets pages, app and browser but keeps search and archive view',
      steps: (s) => {
        s.setSearchText('bo');
        s.setArchiveView(true);
        s.setProfilePage('share');
        s.chooseSettingsPage('devices');
        s.setFullScreenAppId('app');
        s.setAnonBrowserOpen(true);
        s.resetForSection();
      },
      expected: { searchText: 'bo', archiveView: true, profilePage: null, settingsPage: null, devicesPageOpen: false, fullScreenAppId: null, anonBrowserOpen: false },
    },
  ])('$name', ({ steps, expected }) => {
    const screen = createScreenState();
    steps(screen.getState());
    expect(screen.getState()).toMatchObject(expected);
  });
});

describe('messenger actions', () => {
  it('selecting a room clears its badge at once and the public preview, then selects it', async () => {
    const client = makeClient();
    const room = await makeRoom(client, { id: '!r:hs', myMembership: 'join' });
    room.setUnreadNotificationCount(NotificationCountType.Total, 4);
    room.setUnreadNotificationCount(NotificationCountType.Highlight, 1);
    unreadStore.put({ roomId: '!r:hs', total: 4, highlight: 1 });
    const screen = createScreenState();
    screen.getState().setPublicPreview({ roomId: '!pub:hs' });
    nav().openInlinePanel('room-info', { roomId: '!r:hs' });

    createMessengerActions(client, screen).selectRoom('!r:hs');

    expect(unreadStore.get('!r:hs')).toBeUndefined();
    expect(room.getUnreadNotificationCount(NotificationCountType.Total)).toBe(0);
    expect(room.getUnreadNotificationCount(NotificationCountType.Highlight)).toBe(0);
    expect(screen.getState().publicPreview).toBeNull();
    expect(nav()).toMatchObject({ selectedRoomId: '!r:hs', inlinePanel: null });
  });

  it('deselecting keeps the public preview (the directory shows one that way)', () => {
    const screen = createScreenState();
    screen.getState().setPublicPreview({ roomId: '!pub:hs' });
    nav().selectRoom('!r:hs');
    createMessengerActions(makeClient(), screen).selectRoom(null);
    expect(screen.getState().publicPreview).toEqual({ roomId: '!pub:hs' });
    expect(nav().selectedRoomId).toBeNull();
  });

  it('changing section closes the panel and deselects, even for the section already shown', () => {
    const screen = createScreenState();
    nav().selectRoom('!r:hs');
    nav().openInlinePanel('room-info', { roomId: '!r:hs' });
    screen.getState().setProfilePage('qr-code');
    createMessengerActions(makeClient(), screen).changeSection('chats');
    expect(nav()).toMatchObject({ activeSection: 'chats', selectedRoomId: null, inlinePanel: null, panelStack: [] });
    expect(screen.getState().profilePage).toBeNull();
  });

  it.each([
    { kind: 'dm' as const, section: 'chats' },
    { kind: 'group' as const, section: 'groups' },
    { kind: 'public' as const, section: 'groups' },
  ])('"$kind" opens the creation panel; the created room opens in $section', ({ kind, section }) => {
    const screen = createScreenState();
    screen.getState().setNewChatMenuOpen(true);
    createMessengerActions(makeClient(), screen).create(kind);
    expect(screen.getState().newChatMenuOpen).toBe(false);
    expect(nav().inlinePanel).toBe('create-room');
    expect(nav().inlinePanelProps.roomType).toBe(kind);

    (nav().inlinePanelProps.onCreated as (id: string) => void)('!new:hs');
    expect(nav()).toMatchObject({ activeSection: section, selectedRoomId: '!new:hs', inlinePanel: null });
  });

  it('leaving the open room deselects it; leaving another keeps the selection', () => {
    const actions = createMessengerActions(makeClient(), createScreenState());
    nav().selectRoom('!open:hs');
    actions.roomLeft('!other:hs');
    expect(nav().selectedRoomId).toBe('!open:hs');
    actions.roomLeft('!open:hs');
    expect(nav().selectedRoomId).toBeNull();
  });
});
