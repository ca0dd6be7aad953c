// The library's sync store, run off the page's main thread: the accumulated
// sync state it keeps for the next start (every room's state and recent
// events, as raw JSON) then takes no room in the page's own heap, and saving
// it does not hold up the page.
/// <reference lib="webworker" />
import { IndexedDBStoreWorker } from 'matrix-js-sdk/lib/indexeddb-worker';

declare const self: DedicatedWorkerGlobalScope;

const store = new IndexedDBStoreWorker(self.postMessage.bind(self));
self.onmessage = store.onMessage;
