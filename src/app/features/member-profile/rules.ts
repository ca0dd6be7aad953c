/** The ignored-users list with `userId` added, or removed when it was there; each id once. */
export function withIgnoredToggled(ignored: readonly string[], userId: string): string[] {
  const unique = [...new Set(ignored.filter((id) => typeof id === 'string'))];
  return unique.includes(userId) ? unique.filter((id) => id !== userId) : [...unique, userId];
}
