import { describe, expect, it } from 'vitest';
import { groupCreationRequest } from './rules';

describe('group creation request', () => {
  it.each([
    {
      name: 'a private group is invite-only and encrypted; a blank description sends no topic',
      args: { kind: 'group' as const, name: '  Team  ', description: '   ' },
      request: {
        name: 'Team',
        preset: 'private_chat',
        visibility: 'private',
        initial_state: [{ type: 'm.room.encryption', state_key: '', content: { algorithm: 'm.megolm.v1.aes-sha2' } }],
      },
    },
    {
      name: 'a public group is listed and not encrypted',
      args: { kind: 'public' as const, name: 'Open', description: ' All welcome ' },
      request: { name: 'Open', preset: 'public_chat', visibility: 'public', topic: 'All welcome' },
    },
  ])('$name', ({ args, request }) => {
    expect(groupCreationRequest(args.kind, args.name, args.description)).toEqual(request);
  });
});
