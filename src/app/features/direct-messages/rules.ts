// Rules of the "New Message" panel and of turning a direct chat into a group.

const USER_ID = /^@[^\s:]+:\S+$/;

export function isMatrixUserId(value: string): boolean {
  return USER_ID.test(value);
}

/**
 * The user id typed into "New Message": a bare username gets "@" and the own
 * server, "name:server" gets the "@". Returns null for anything that is still
 * not a user id.
 */
export function normalizeDMTarget(input: string, ownServer: string | null | undefined): string | null {
  let target = input.trim();
  if (!isMatrixUserId(target) && ownServer) {
    if (target.startsWith('@')) target = target.slice(1);
    target = target.includes(':') ? `@${target}` : `@${target}:${ownServer}`;
  }
  return isMatrixUserId(target) ? target : null;
}

export const PRODUCT_SERVER_LABEL = 'Veyra Core';

/** How a server is named in hints: the product's own domain by its label, others as "Example.Org". */
export function serverDisplayName(server: string, productDomain?: string): string {
  if (productDomain && server.toLowerCase() === productDomain.toLowerCase()) return PRODUCT_SERVER_LABEL;
  return server
    .split('.')
    .map((part) => (part ? part[0].toUpperCase() + part.slice(1).toLowerCase() : part))
    .join('.');
}

// Naming a direct chat that becomes a group lives with the invite operation of the client core.
export { groupNameFromDirectChat } from '../../system/matrix/direct/directChats';
