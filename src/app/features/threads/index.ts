// Threads: the view that replaces the timeline (list and single thread), the
// rules of filtering and sorting, and the summary a root shows.
import './Threads.css';

export { ThreadsView, type ThreadsViewProps } from './ThreadsView';
export { ThreadList, ThreadItem, threadSenderName, type ThreadListProps } from './ThreadList';
export { ThreadTimelineView, type ThreadTimelineViewProps } from './ThreadTimelineView';
export { useRoomThreads, useSortedThreads, useThreadSummary, threadSummaryOf, threadInfo, threadHasUnread, type RoomThreadsModel, type ThreadSummaryView } from './useThreads';
export { useThreadTimeline, loadThreadEvents, type ThreadTimelineModel } from './useThreadTimeline';
export {
  DEFAULT_THREAD_FILTER,
  DEFAULT_THREAD_SORT,
  THREAD_FILTERS,
  THREAD_SORTS,
  THREAD_REL_TYPE,
  filterThreads,
  sortThreads,
  threadPreview,
  threadRowText,
  isEventOfThread,
  mergeThreadEvents,
  formatThreadTime,
  parseBundledThreadSummary,
  lastActivityTs,
  type ThreadInfo,
  type ThreadFilter,
  type ThreadSort,
  type BundledThreadSummary,
} from './rules';
