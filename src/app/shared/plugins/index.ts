export * from './code-highlight';
export * from './link-detection';
