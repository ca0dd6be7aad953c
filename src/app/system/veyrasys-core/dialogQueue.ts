// Requests that an app makes of the user (a permission, a crypto
// confirmation, a modal question). Requests of one kind are shown one at a
// time, in arrival order; each answer resolves exactly its own request.
import { createStore, type StoreApi } from 'zustand/vanilla';

export interface DialogRequest<P> {
  id: number;
  /** Which runtime instance asked; its requests are dropped when it goes away. */
  owner: string;
  appId: string;
  appName: string;
  payload: P;
  resolve(answer: boolean): void;
}

export interface DialogQueueState<P> {
  queue: ReadonlyArray<DialogRequest<P>>;
}

export interface DialogQueue<P> {
  store: StoreApi<DialogQueueState<P>>;
  request(owner: string, appId: string, appName: string, payload: P): Promise<boolean>;
  /** Answers the first request of the queue. */
  answer(id: number, answer: boolean): void;
  /** Refuses every pending request of `owner`. */
  dropOwner(owner: string): void;
}

let nextId = 1;

export function createDialogQueue<P>(): DialogQueue<P> {
  const store = createStore<DialogQueueState<P>>()(() => ({ queue: [] }));
  const settle = (predicate: (r: DialogRequest<P>) => boolean, answer: boolean) => {
    const { queue } = store.getState();
    const settled = queue.filter(predicate);
    if (settled.length === 0) return;
    store.setState({ queue: queue.filter((r) => !predicate(r)) });
    for (const r of settled) r.resolve(answer);
  };
  return {
    store,
    request(owner, appId, appName, payload) {
      return new Promise<boolean>((resolve) => {
        const request: DialogRequest<P> = { id: nextId++, owner, appId, appName, payload, resolve };
        store.setState({ queue: [...store.getState().queue, request] });
      });
    },
    answer: (id, answer) => settle((r) => r.id === id, answer),
    dropOwner: (owner) => settle((r) => r.owner === owner, false),
  };
}

export interface ModalOptions {
  title: string;
  content: string;
  confirmText?: string;
  cancelText?: string;
  danger?: boolean;
}

export interface CryptoConfirmation {
  operation: 'decrypt' | 'sign';
  roomId?: string;
  payloadSize?: number;
}

export const permissionRequests = createDialogQueue<{ permission: string }>();
export const cryptoConfirmations = createDialogQueue<CryptoConfirmation>();
export const modalRequests = createDialogQueue<ModalOptions>();
