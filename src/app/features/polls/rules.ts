// Creating a poll: the form's options and the `org.matrix.msc3381.poll.start`
// content it sends, with its plain-text fallback for clients without polls.
import { EVENT_POLL_START } from '../../entities/message';

export const MIN_POLL_OPTIONS = 2;
export const MAX_POLL_OPTIONS = 10;
const TEXT = 'org.matrix.msc1767.text';

export interface PollOption {
  /** Made when the option is added; the answer's id. */
  id: string;
  text: string;
}

export function newPollOption(makeId: () => string = () => crypto.randomUUID()): PollOption {
  return { id: makeId(), text: '' };
}

/** Options that count: non-blank, in form order. */
export function filledOptions(options: readonly PollOption[]): PollOption[] {
  return options.filter((o) => o.text.trim() !== '');
}

/** "Create Poll" is enabled with a question and at least two filled options. */
export function canCreatePoll(question: string, options: readonly PollOption[]): boolean {
  return question.trim() !== '' && filledOptions(options).length >= MIN_POLL_OPTIONS;
}

export interface PollStartContent {
  'org.matrix.msc3381.poll.start': {
    question: { 'org.matrix.msc1767.text': string };
    kind: 'org.matrix.msc3381.poll.undisclosed' | 'org.matrix.msc3381.poll.disclosed';
    max_selections: 1;
    answers: { id: string; 'org.matrix.msc1767.text': string }[];
  };
  'org.matrix.msc1767.text': string;
}

export function buildPollStartContent(question: string, options: readonly PollOption[], hideResults: boolean): PollStartContent {
  const q = question.trim();
  const answers = filledOptions(options).map((o) => ({ id: o.id, [TEXT]: o.text.trim() }) as { id: string; 'org.matrix.msc1767.text': string });
  const fallback = [`Poll: ${q}`, ...answers.map((a, i) => `${i + 1}. ${a[TEXT]}`)].join('\n');
  return {
    [EVENT_POLL_START]: {
      question: { [TEXT]: q },
      kind: hideResults ? 'org.matrix.msc3381.poll.undisclosed' : 'org.matrix.msc3381.poll.disclosed',
      max_selections: 1,
      answers,
    },
    [TEXT]: fallback,
  } as PollStartContent;
}
