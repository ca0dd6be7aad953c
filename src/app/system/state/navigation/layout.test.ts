import { describe, expect, it } from 'vitest';
import { parseWebAppDeepLink } from './deepLink';
import { chooseMainArea, messengerLayout, panelWidthAfterKey, parseStoredPanelWidth, type MessengerViewState } from './layout';
import { inlinePanelTitle } from './panels';

const base: MessengerViewState = {
  activeSection: 'chats',
  selectedRoomId: null,
  selectedRoomKnown: false,
  inlinePanel: null,
  anonBrowserOpen: false,
  fullScreenAppId: null,
  publicPreview: false,
  devicesPageOpen: false,
  settingsPage: null,
  profilePage: null,
};
const view = (patch: Partial<MessengerViewState>): MessengerViewState => ({ ...base, ...patch });
const room = { selectedRoomId: '!r:hs', selectedRoomKnown: true };

describe('main area: first matching rule wins', () => {
  it.each([
    [{ anonBrowserOpen: true, fullScreenAppId: 'app', inlinePanel: 'room-info' as const }, 'anon-browser'],
    [{ fullScreenAppId: 'app', inlinePanel: 'room-info' as const }, 'fullscreen-app'],
    [{ inlinePanel: 'room-info' as const, devicesPageOpen: true, ...room }, 'inline-panel'],
    [{ devicesPageOpen: true, activeSection: 'settings' as const }, 'devices'],
    [{ activeSection: 'settings' as const }, 'settings'],
    [{ activeSection: 'profile' as const }, 'profile'],
    [{ activeSection: 'apps' as const, publicPreview: true }, 'apps'],
    [{ activeSection: 'groups' as const, publicPreview: true, ...room }, 'public-preview'],
    [room, 'room'],
    [{ selectedRoomId: '!unknown:hs', selectedRoomKnown: false }, 'empty'],
    [{}, 'empty'],
  ])('%o → %s', (patch, expected) => {
    expect(chooseMainArea(view(patch))).toBe(expected);
  });
});

describe('layout by window width', () => {
  it.each([
    { name: 'desktop shows rail, sidebar and main area', width: 1280, v: room, rail: true, tabs: false, sidebar: true, main: true, spacing: 12 },
    { name: '900 px with a room: the room fills the screen', width: 900, v: room, rail: true, tabs: false, sidebar: false, main: true, spacing: 8 },
    { name: '900 px without a room: the full-width list only', width: 900, v: {}, rail: true, tabs: false, sidebar: true, main: false, spacing: 8 },
    { name: '900 px with a room the client does not know yet: the list stays up', width: 900, v: { selectedRoomId: '!later:hs' }, rail: true, tabs: false, sidebar: true, main: false, spacing: 8 },
    { name: '600 px with an unknown room: list and tab bar, never a blank screen', width: 600, v: { selectedRoomId: '!later:hs' }, rail: false, tabs: true, sidebar: true, main: false, spacing: 0 },
    { name: '600 px list: tab bar, no rail', width: 600, v: {}, rail: false, tabs: true, sidebar: true, main: false, spacing: 0 },
    { name: '600 px with a room: no tab bar', width: 600, v: room, rail: false, tabs: false, sidebar: false, main: true, spacing: 0 },
    { name: '900 px provider app: full-screen, no sidebar', width: 900, v: { fullScreenAppId: 'x' }, rail: true, tabs: false, sidebar: false, main: true, spacing: 8 },
    { name: '900 px settings page chosen', width: 900, v: { activeSection: 'settings' as const, settingsPage: 'general' }, rail: true, tabs: false, sidebar: false, main: true, spacing: 8 },
    { name: '900 px settings menu only', width: 900, v: { activeSection: 'settings' as const }, rail: true, tabs: false, sidebar: true, main: true, spacing: 8 },
    { name: '900 px public preview takes the screen', width: 900, v: { activeSection: 'groups' as const, publicPreview: true }, rail: true, tabs: false, sidebar: false, main: true, spacing: 8 },
    { name: 'exactly 1024 px is the wide layout', width: 1024, v: {}, rail: true, tabs: false, sidebar: true, main: true, spacing: 12 },
    { name: 'exactly 768 px keeps the rail', width: 768, v: {}, rail: true, tabs: false, sidebar: true, main: false, spacing: 8 },
  ])('$name', ({ width, v, rail, tabs, sidebar, main, spacing }) => {
    const layout = messengerLayout(width, view(v));
    expect(layout).toMatchObject({ showRail: rail, showTabBar: tabs, showSidebar: sidebar, showMainArea: main, spacing });
  });
});

describe('sidebar width', () => {
  it.each([
    [null, 424],
    ['900', 424],
    ['abc', 424],
    ['279', 424],
    ['300.5', 424],
    ['280', 280],
    ['600', 600],
    ['333', 333],
  ])('stored %j → %i px', (raw, width) => {
    expect(parseStoredPanelWidth(raw)).toBe(width);
  });

  it.each([
    [424, 'ArrowRight', false, 432],
    [424, 'ArrowLeft', true, 392],
    [596, 'ArrowRight', false, 600],
    [290, 'ArrowLeft', true, 280],
    [424, 'Enter', false, null],
  ])('%i + %s (shift %s) → %s', (width, key, shift, next) => {
    expect(panelWidthAfterKey(width, key, shift)).toBe(next);
  });
});

describe('web-app deep links', () => {
  it.each([
    ['/webapp/abc', '?name=Notes&url=https%3A%2F%2Fnotes.example%2F', { appId: 'abc', name: 'Notes', url: 'https://notes.example/' }],
    ['/webapp/abc', '', { appId: 'abc', name: 'WebApp' }],
    ['/webapp/abc', '?url=javascript%3Aalert(1)', { appId: 'abc', name: 'WebApp' }],
    ['/webapp/abc', '?url=http%3A%2F%2Fplain.example%2F', { appId: 'abc', name: 'WebApp' }],
    ['/webapp/abc', '?url=relative%2Fpath', { appId: 'abc', name: 'WebApp' }],
    ['/im', '?url=https%3A%2F%2Fx.example', null],
  ])('%s%s', (path, search, expected) => {
    expect(parseWebAppDeepLink(path, search)).toEqual(expected);
  });
});

describe('inline panel titles', () => {
  it.each([
    ['create-room', { roomType: 'dm' }, {}, 'New Message'],
    ['create-room', { roomType: 'public' }, {}, 'New Public Group'],
    ['create-room', { roomType: 'group' }, {}, 'New Group'],
    ['room-info', { roomId: '!r' }, { isDirectChat: true }, 'Chat Info'],
    ['room-info', { roomId: '!r' }, {}, 'Group Info'],
    ['room-settings', { roomId: '!r' }, { isDirectChat: true }, 'Chat Settings'],
    ['veyrasys-provider', {}, { providerTitle: 'Polls' }, 'Polls'],
    ['veyrasys-provider', {}, {}, 'Provider Panel'],
    ['mystery', {}, {}, 'Panel'],
  ])('%s %o %o → %s', (type, props, ctx, title) => {
    expect(inlinePanelTitle(type, props, ctx).fallback).toBe(title);
  });
});
