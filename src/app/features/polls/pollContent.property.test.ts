import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { getPollView } from '../../entities/message';
import { buildPollStartContent, type PollOption } from './rules';

describe('poll start content', () => {
  it('a poll made by the form is drawn with its trimmed question and filled answers, in order, under their ids', () => {
    const option = fc.record({ id: fc.uuid(), text: fc.string() });
    fc.assert(
      fc.property(fc.string().filter((q) => q.trim() !== ''), fc.uniqueArray(option, { selector: (o) => o.id, minLength: 2, maxLength: 10 }), fc.boolean(), (question, options: PollOption[], hide) => {
        const content = buildPollStartContent(question, options, hide);
        const view = getPollView(content as unknown as Record<string, unknown>, undefined, '@me:x');
        const filled = options.filter((o) => o.text.trim() !== '');
        expect(view.question).toBe(question.trim());
        expect(view.answers.map((a) => [a.id, a.text])).toEqual(filled.map((o) => [o.id, o.text.trim()]));
        expect(content['org.matrix.msc1767.text'].split('\n')).toHaveLength(filled.length + 1);
      }),
    );
  });

  it('any start content from the network draws without throwing, with whole percentages of at most 100', () => {
    const votes = fc.array(fc.tuple(fc.string(), fc.uniqueArray(fc.string())), { maxLength: 5 });
    fc.assert(
      fc.property(fc.anything(), fc.array(fc.anything(), { maxLength: 6 }), votes, (question, answers, voteList) => {
        const content = { 'org.matrix.msc3381.poll.start': { question, answers } };
        const map = new Map(voteList.map(([id, users]) => [id, new Set(users)]));
        const view = getPollView(content, map, '@me:x');
        for (const a of view.answers) {
          expect(typeof a.id).toBe('string');
          expect(typeof a.text).toBe('string');
          expect(Number.isInteger(a.percent) && a.percent >= 0 && a.percent <= 100).toBe(true);
        }
      }),
    );
  });
});
