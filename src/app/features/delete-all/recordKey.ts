// Where a run keeps its record: one key per user in local storage. Kept apart
// from the rules so that the messenger can look for a run to resume without
// loading the feature.
export const DELETE_ALL_RECORD_PREFIX = 'veyra_web_delete_all:';
