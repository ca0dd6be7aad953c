// The entry being previewed: the screen keeps only its id; what the
// directory said about it stays here for the preview to draw.
import { createStore } from 'zustand/vanilla';
import type { DirectoryEntry } from './rules';

export const previewEntries = createStore<Record<string, DirectoryEntry>>()(() => ({}));

export function rememberDirectoryEntry(entry: DirectoryEntry): void {
  previewEntries.setState({ [entry.roomId]: entry });
}
