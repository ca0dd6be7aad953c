import { describe, expect, it } from 'vitest';
import { buildPollStartContent, canCreatePoll, newPollOption, type PollOption } from './rules';

const opts = (...texts: string[]): PollOption[] => texts.map((text, i) => ({ id: `id${i}`, text }));

describe('creating a poll', () => {
  it.each([
    ['question and two options', 'Lunch?', opts('a', 'b'), true],
    ['blank question', '   ', opts('a', 'b'), false],
    ['one filled option', 'Lunch?', opts('a', '  '), false],
    ['two filled of three', 'Lunch?', opts('a', '', 'c'), true],
  ])('%s', (_name, question, options, expected) => {
    expect(canCreatePoll(question, options)).toBe(expected);
  });

  it('three options of which one is blank send two answers numbered 1 and 2', () => {
    expect(buildPollStartContent('  Lunch? ', opts(' Pizza ', '', 'Soup'), false)).toEqual({
      'org.matrix.msc3381.poll.start': {
        question: { 'org.matrix.msc1767.text': 'Lunch?' },
        kind: 'org.matrix.msc3381.poll.disclosed',
        max_selections: 1,
        answers: [
          { id: 'id0', 'org.matrix.msc1767.text': 'Pizza' },
          { id: 'id2', 'org.matrix.msc1767.text': 'Soup' },
        ],
      },
      'org.matrix.msc1767.text': 'Poll: Lunch?\n1. Pizza\n2. Soup',
    });
  });

  it('hidden results make the poll undisclosed; new options get distinct ids', () => {
    expect(buildPollStartContent('q', opts('a', 'b'), true)['org.matrix.msc3381.poll.start'].kind).toBe('org.matrix.msc3381.poll.undisclosed');
    const ids = new Set(Array.from({ length: 10 }, () => newPollOption().id));
    expect(ids.size).toBe(10);
  });
});
