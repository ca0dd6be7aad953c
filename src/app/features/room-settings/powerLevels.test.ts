import { describe, expect, it } from 'vitest';
import { mayActOnMember, maySendStateEvent, readPowerLevels, roleForLevel, roomCreatorsOf, userPowerLevel, withPowerLevel } from './powerLevels';

describe('power levels', () => {
  it('fills missing and unusable keys from the defaults, and reads levels written as text', () => {
    const pl = readPowerLevels({ users: { '@a:hs': '100', '@b:hs': 'lots', '@c:hs': 50.9 }, kick: '75', ban: null, events: [] });
    expect(pl).toMatchObject({ users_default: 0, state_default: 50, events_default: 0, invite: 0, redact: 50, kick: 75, ban: 50, events: {}, notifications: { room: 50 } });
    expect(pl.users).toEqual({ '@a:hs': 100, '@c:hs': 50 });
    expect(readPowerLevels('nonsense')).toEqual(readPowerLevels({}));
  });

  it.each([
    { version: '11', creators: [] },
    { version: '1', creators: [] },
    { version: undefined, creators: [] },
    { version: '12', creators: ['@creator:hs', '@co:hs'] },
    { version: 'org.example.custom', creators: ['@creator:hs', '@co:hs'] },
  ])('room version $version has creators $creators', ({ version, creators }) => {
    expect(roomCreatorsOf({ room_version: version, additional_creators: ['@co:hs', 7] }, '@creator:hs')).toEqual(creators);
  });

  it.each([
    { name: 'a creator of a version-12 room without any entry', user: '@creator:hs', type: 'm.room.name', content: { users: {} }, creators: ['@creator:hs'], may: true },
    { name: 'a moderator where power levels need 100', user: '@mod:hs', type: 'm.room.power_levels', content: { users: { '@mod:hs': 50 }, events: { 'm.room.power_levels': 100 } }, creators: [], may: false },
    { name: 'a moderator for a type under state_default', user: '@mod:hs', type: 'm.room.topic', content: { users: { '@mod:hs': 50 } }, creators: [], may: true },
    { name: 'everyone where users_default reaches the type', user: '@x:hs', type: 'm.room.topic', content: { users_default: 50 }, creators: [], may: true },
    { name: 'a member for a type lowered to 0', user: '@x:hs', type: 'io.veyra.room.auto_delete', content: { events: { 'io.veyra.room.auto_delete': 0 } }, creators: [], may: true },
  ])('state events: $name → $may', ({ user, type, content, creators, may }) => {
    expect(maySendStateEvent(readPowerLevels(content), creators, user, type)).toBe(may);
  });

  it.each([
    { action: 'kick' as const, me: 50, target: 0, may: true },
    { action: 'kick' as const, me: 50, target: 50, may: false },
    { action: 'ban' as const, me: 40, target: 0, may: false },
    { action: 'ban' as const, me: 100, target: 99, may: true },
    { action: 'invite' as const, me: 0, target: undefined, may: true },
  ])('$action by level $me on level $target: $may', ({ action, me, target, may }) => {
    const pl = readPowerLevels({ users: { '@me:hs': me, ...(target !== undefined ? { '@t:hs': target } : {}) } });
    expect(mayActOnMember(pl, [], '@me:hs', action, target !== undefined ? '@t:hs' : undefined)).toBe(may);
  });

  it('nobody removes a creator, not even another admin; nobody removes themselves this way', () => {
    const pl = readPowerLevels({ users: { '@admin:hs': 100 } });
    expect(mayActOnMember(pl, ['@creator:hs'], '@admin:hs', 'kick', '@creator:hs')).toBe(false);
    expect(mayActOnMember(pl, [], '@admin:hs', 'ban', '@admin:hs')).toBe(false);
    expect(userPowerLevel(pl, '@creator:hs', ['@creator:hs'])).toBe(Number.POSITIVE_INFINITY);
  });

  it('a changed level keeps the rest of the content, keys of other clients included', () => {
    const content = { users: { '@a:hs': 100 }, kick: 50, 'org.example.extra': true };
    expect(withPowerLevel(content, 'invite', 50)).toEqual({ ...content, invite: 50 });
  });

  it.each([
    [100, 'admin'],
    [150, 'admin'],
    [50, 'moderator'],
    [99, 'moderator'],
    [49, 'member'],
  ])('level %i is %s', (level, role) => {
    expect(roleForLevel(level)).toBe(role);
  });
});
