/**
 * Short one-way correlation hash for identifiers in error reports
 * (djb2-xor over UTF-16 code units). Not a cryptographic hash.
 */
export function hashId(value: string | null | undefined): string {
  if (!value) return '';
  let h = 5381;
  for (let i = 0; i < value.length; i++) {
    h = (((h << 5) + h) ^ value.charCodeAt(i)) | 0;
  }
  return `hm:${(h >>> 0).toString(36)}`;
}
