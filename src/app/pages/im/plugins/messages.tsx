// Registrations of the message features (threads, message actions, pins, polls, jump to date).
export {};
