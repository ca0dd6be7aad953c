export * from './paths';
export * from './afterLoginRedirect';
