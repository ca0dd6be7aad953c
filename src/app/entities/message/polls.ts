import { EVENT_POLL_RESPONSE, EVENT_POLL_START } from './eventView';
import { textRef, type DisplayText, type TextRef } from './text';

export interface PollAnswerView {
  id: string;
  text: string;
  count: number;
  /** Whole per cent of all votes; 0 while there are none. */
  percent: number;
  isMine: boolean;
}

export interface PollView {
  question: DisplayText;
  answers: PollAnswerView[];
  totalVotes: number;
  /** The current user has voted: answers are disabled, the own answers ticked. */
  hasVoted: boolean;
  /** "No votes", "1 vote", "{{count}} votes". */
  footer: TextRef;
}

const TEXT_KEY = 'org.matrix.msc1767.text';

function textOf(value: unknown): string | undefined {
  const text = typeof value === 'object' && value !== null ? (value as Record<string, unknown>)[TEXT_KEY] : undefined;
  return typeof text === 'string' ? text : undefined;
}

/**
 * The drawn state of a poll from its start content and its votes. Votes for
 * answer ids the poll does not have are not counted.
 */
export function getPollView(
  content: Readonly<Record<string, unknown>>,
  votes: ReadonlyMap<string, ReadonlySet<string>> | undefined,
  myUserId: string,
): PollView {
  const poll = (content[EVENT_POLL_START] ?? {}) as Record<string, unknown>;
  const rawAnswers = Array.isArray(poll.answers) ? poll.answers : [];
  const answers = rawAnswers.map((answer: unknown, index) => {
    const a = (typeof answer === 'object' && answer !== null ? answer : {}) as Record<string, unknown>;
    const id = typeof a.id === 'string' && a.id !== '' ? a.id : `answer-${index}`;
    const voters = votes?.get(id);
    return { id, text: textOf(a) ?? '', count: voters?.size ?? 0, percent: 0, isMine: voters?.has(myUserId) ?? false };
  });
  const totalVotes = answers.reduce((sum, a) => sum + a.count, 0);
  if (totalVotes > 0) for (const a of answers) a.percent = Math.round((a.count / totalVotes) * 100);
  return {
    question: textOf(poll.question) ?? textRef('poll.default_question'),
    answers,
    totalVotes,
    hasVoted: answers.some((a) => a.isMine),
    footer: totalVotes === 0 ? textRef('poll.no_votes') : textRef('poll.vote_count', { count: totalVotes }),
  };
}

export interface PollResponseContent {
  'm.relates_to': { rel_type: 'm.reference'; event_id: string };
  'org.matrix.msc3381.poll.response': { answers: string[] };
}

export function buildPollResponseContent(pollEventId: string, answerId: string): PollResponseContent {
  return {
    'm.relates_to': { rel_type: 'm.reference', event_id: pollEventId },
    [EVENT_POLL_RESPONSE]: { answers: [answerId] },
  } as PollResponseContent;
}
