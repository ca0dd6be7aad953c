export { LINK_SCHEMES, detectLinks } from './detectLinks';
export type { LinkSegment } from './detectLinks';
