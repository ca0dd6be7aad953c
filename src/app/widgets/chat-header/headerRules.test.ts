import { describe, expect, it } from 'vitest';
import { resolveText } from '../../entities/message';
import { ME, makeClient, makeRoom, type MemberShape } from '../../system/matrix/testing/fixtures';
import en from '../../../../locales/en.json';
import { translate, type Catalogue } from '../../shared/i18n/translate';
import { getHeaderNames, partnerDisplayName } from './headerRules';

const t = (key: string, values?: Readonly<Record<string, unknown>>) => translate(en as unknown as Catalogue, key, values);

async function names(members: MemberShape[], isDirect: boolean, name?: string) {
  const client = makeClient();
  const room = await makeRoom(client, { myMembership: 'join', members: [{ userId: ME }, ...members], name });
  const n = getHeaderNames(room, isDirect, ME);
  return { title: resolveText(n.title, t), subtitle: resolveText(n.subtitle, t), partner: n.partner?.userId };
}

describe('chat header names', () => {
  it.each<[string, MemberShape[], { title: string; subtitle: string }]>([
    ['partner with a display name', [{ userId: '@bob:example.org', displayname: 'Bob' }], { title: 'Bob', subtitle: 'bob:example.org' }],
    ['partner without a display name', [{ userId: '@bob:example.org' }], { title: 'bob', subtitle: 'example.org' }],
    ['a display name that looks like a user id', [{ userId: '@bob:example.org', displayname: '@evil:example.org' }], { title: 'bob', subtitle: 'example.org' }],
    ['an invited partner', [{ userId: '@carol:hs', displayname: 'Carol', membership: 'invite' }], { title: 'Carol', subtitle: 'carol:hs' }],
    ['a joined partner before an invited one', [{ userId: '@inv:hs', displayname: 'Invited', membership: 'invite' }, { userId: '@j:hs', displayname: 'Joined' }], { title: 'Joined', subtitle: 'j:hs' }],
    ['alone', [], { title: 'Unknown', subtitle: '' }],
  ])('direct chat: %s', async (_name, members, expected) => {
    expect(await names(members, true)).toMatchObject(expected);
  });

  it('a group shows its name and its joined members', async () => {
    expect(await names([{ userId: '@a:hs' }, { userId: '@b:hs', membership: 'invite' }], false, 'Team')).toEqual({ title: 'Team', subtitle: '2 members', partner: undefined });
    expect(await names([], false, 'Solo')).toMatchObject({ subtitle: '1 member' });
  });

  it.each([
    ['Bob (@bob:hs)', 'Bob'],
    ['Bob', 'Bob'],
    ['@bob:hs', undefined],
    ['', undefined],
    ['Bob (not an id)', 'Bob (not an id)'],
  ])('partner name %j → %j', (name, expected) => {
    expect(partnerDisplayName({ name, userId: '@bob:hs' })).toBe(expected);
  });
});
