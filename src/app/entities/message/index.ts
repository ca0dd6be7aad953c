// Messages as the timeline, bubbles and rows see them: pure rules over the
// Matrix library's events, plus the body renderer.
export * from './text';
export * from './names';
export * from './eventView';
export * from './timeline';
export * from './timelineLayout';
export * from './time';
export * from './search';
export * from './decryption';
export * from './receipts';
export * from './reactions';
export * from './polls';
export * from './history';
export * from './emotions';
export * from './bubble';
export * from './permalinks';
export * from './systemRows';
export * from './hooks';
export * from './render';
