// Jumping to the first message of a date.
export { JumpToDateForm, type JumpToDateFormProps } from './JumpToDateForm';
export { jumpTargetTimestamp, jumpOutcome, dateInputValue, parseDateInput, type JumpChoice, type JumpOutcome } from './rules';
