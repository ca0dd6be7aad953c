export * from './rules';
export { PublicDirectory, DEFAULT_DIRECTORY_SERVERS, type PublicDirectoryProps } from './PublicDirectory';
export { PublicRoomPreview, type PublicRoomPreviewProps } from './PublicRoomPreview';
export { previewEntries, rememberDirectoryEntry } from './store';
