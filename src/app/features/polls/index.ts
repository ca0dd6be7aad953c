// Creating polls (drawing and voting live with the messages).
export { PollForm, type PollFormProps } from './PollForm';
export { buildPollStartContent, canCreatePoll, filledOptions, newPollOption, MAX_POLL_OPTIONS, MIN_POLL_OPTIONS, type PollOption, type PollStartContent } from './rules';
