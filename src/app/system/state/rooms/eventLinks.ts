// The Matrix library passes some events of every message on to the client and
// its room ("replaced", "visibility changed", "before redaction", "decrypted")
// by adding, per message, a map, a listener closure per event name and a
// listener list, plus a re-emitter with its own weak map that only threads
// use. With thousands of messages that is about a MiB of the page's heap for
// events that almost never fire. Here a message points at a route instead:
// the list of where its events go, shared by every message with the same
// list (in practice, one per room), read when the message emits. Other
// sources (rooms, their states and timelines) keep a listener, but one
// shared by all sources per target and event name. What a listener on the
// client or the room receives is unchanged (the same arguments with the
// source appended; a message's before its own listeners, as before).
import { MatrixEvent } from 'matrix-js-sdk';

interface Emitter {
  emit(name: string, ...args: unknown[]): boolean;
  listenerCount(name: string): number;
}

interface ReEmitterLike {
  target: Emitter;
  reEmit(source: unknown, names: readonly string[]): void;
  stopReEmitting(source: unknown, names: readonly string[]): void;
}

type ReEmitterClass = new (target: unknown) => ReEmitterLike;

/** An immutable list of (target, event name) pairs; equal lists are the same object. */
export class Route {
  /** The routes one pair longer, by target and name; weak, so that a room that goes takes its routes with it. */
  private longer = new WeakMap<object, Map<string, Route>>();

  private constructor(
    /** Alternating target and event name, in the order they were asked for. */
    readonly forwards: readonly unknown[],
  ) {}

  static readonly EMPTY = new Route([]);

  has(target: Emitter, name: string): boolean {
    const f = this.forwards;
    for (let i = 0; i < f.length; i += 2) if (f[i] === target && f[i + 1] === name) return true;
    return false;
  }

  with(target: Emitter, name: string): Route {
    if (this.has(target, name)) return this;
    let byName = this.longer.get(target);
    if (!byName) this.longer.set(target, (byName = new Map()));
    let next = byName.get(name);
    if (!next) byName.set(name, (next = new Route([...this.forwards, target, name])));
    return next;
  }

  without(target: Emitter, name: string): Route {
    if (!this.has(target, name)) return this;
    let route = Route.EMPTY;
    const f = this.forwards;
    for (let i = 0; i < f.length; i += 2) if (f[i] !== target || f[i + 1] !== name) route = route.with(f[i] as Emitter, f[i + 1] as string);
    return route;
  }

  /** Emits `name` of `source` on every target it goes to; whether any. */
  forward(name: string, args: unknown[], source: unknown): boolean {
    const f = this.forwards;
    let any = false;
    for (let i = 0; i < f.length; i += 2) {
      if (f[i + 1] !== name) continue;
      const target = f[i] as Emitter;
      any = true;
      // As the library's re-emitter: an "error" nobody listens to on the target is dropped, not thrown.
      if (name === 'error' && target.listenerCount('error') === 0) continue;
      target.emit(name, ...args, source);
    }
    return any;
  }
}

/** A message in a thread: its route, and the library's re-emitter through which the thread's updates reach it. */
export class ThreadedLinks {
  constructor(
    public route: Route,
    readonly inner: ReEmitterLike,
  ) {}

  reEmit(source: unknown, names: readonly string[]): void {
    this.inner.reEmit(source, names);
  }

  stopReEmitting(source: unknown, names: readonly string[]): void {
    this.inner.stopReEmitting(source, names);
  }
}

interface LinkedEvent {
  reEmitter: unknown;
  thread?: unknown;
  setThread(thread: unknown): void;
}

/** The route of a message, or null while it keeps the library's own re-emitter. */
export function routeOf(event: MatrixEvent): Route | null {
  const r = (event as unknown as LinkedEvent).reEmitter;
  return r instanceof Route ? r : r instanceof ThreadedLinks ? r.route : null;
}

interface Listenable {
  on(name: string, fn: (...args: unknown[]) => void): unknown;
  off(name: string, fn: (...args: unknown[]) => void): unknown;
  listeners(name: string): unknown[];
}

function isListenable(source: unknown): source is Listenable {
  const s = source as Partial<Listenable> | null;
  return typeof s?.on === 'function' && typeof s.off === 'function' && typeof s.listeners === 'function';
}

type Forwarder = (this: unknown, ...args: unknown[]) => void;
const forwarders = new WeakMap<object, Map<string, Forwarder>>();

/**
 * One listener per target and event name, shared by every source passed on
 * to that target (rooms, room states, timelines): it reads the source from
 * the emitter it is called on, so no closure or map is made per source.
 */
export function forwarderOf(target: Emitter, name: string): Forwarder {
  let byName = forwarders.get(target);
  if (!byName) forwarders.set(target, (byName = new Map()));
  let fn = byName.get(name);
  if (!fn) {
    fn = function (this: unknown, ...args: unknown[]): void {
      if (name === 'error' && target.listenerCount('error') === 0) return;
      target.emit(name, ...args, this);
    };
    byName.set(name, fn);
  }
  return fn;
}

let installed = false;

/**
 * Makes the library's re-emitters route messages instead of listening on
 * them. Idempotent; must run before the client maps its first message for
 * the saving to apply to it (earlier messages keep working as they are).
 */
export function installEventLinks(): void {
  if (installed) return;
  installed = true;
  const sample = new MatrixEvent({}) as unknown as LinkedEvent;
  const proto = Object.getPrototypeOf(sample.reEmitter) as ReEmitterLike;
  const ReEmitter = proto.constructor as ReEmitterClass;
  const reEmit = proto.reEmit;
  const stopReEmitting = proto.stopReEmitting;

  const setRoute = (event: MatrixEvent, route: Route): void => {
    const e = event as unknown as LinkedEvent;
    const r = e.reEmitter;
    if (r instanceof ThreadedLinks) r.route = route;
    // The library's own re-emitter is only used once a thread is set; until then the shared route takes its place.
    else if (r instanceof Route || !e.thread) e.reEmitter = route;
    else e.reEmitter = new ThreadedLinks(route, r as ReEmitterLike);
  };

  proto.reEmit = function (this: ReEmitterLike, source: unknown, names: readonly string[]): void {
    if (!(source instanceof MatrixEvent)) {
      if (!isListenable(source)) return reEmit.call(this, source, names);
      for (const name of names) {
        const fn = forwarderOf(this.target, name);
        if (!source.listeners(name).includes(fn)) source.on(name, fn);
      }
      return;
    }
    let route = routeOf(source) ?? Route.EMPTY;
    for (const name of names) route = route.with(this.target, name);
    setRoute(source, route);
    // A message nobody listens to needs no listener table of its own; the emitter makes one with the first listener.
    const emitter = source as unknown as { _events?: object; _eventsCount?: number };
    if (emitter._eventsCount === 0) emitter._events = undefined;
  };
  proto.stopReEmitting = function (this: ReEmitterLike, source: unknown, names: readonly string[]): void {
    if (source instanceof MatrixEvent) {
      const route = routeOf(source);
      if (route) {
        let next = route;
        for (const name of names) next = next.without(this.target, name);
        setRoute(source, next);
      }
    }
    else if (isListenable(source)) {
      for (const name of names) source.off(name, forwarderOf(this.target, name));
    }
    // Links made before this was installed are listeners of their own.
    stopReEmitting.call(this, source, names);
  };

  const eventProto = MatrixEvent.prototype as unknown as LinkedEvent & { emit: (name: string, ...args: unknown[]) => boolean };
  const emit = eventProto.emit;
  eventProto.emit = function (this: MatrixEvent, name: string, ...args: unknown[]): boolean {
    const route = routeOf(this);
    const forwarded = route ? route.forward(name, args, this) : false;
    // A routed "error" counts as heard, as it did with a listener on the message.
    if (forwarded && name === 'error' && this.listenerCount('error' as never) === 0) return true;
    return emit.call(this, name, ...args) || forwarded;
  };

  // A thread re-emits its updates on the message through a re-emitter of the message's own.
  const setThread = eventProto.setThread;
  eventProto.setThread = function (this: LinkedEvent, thread: unknown): void {
    if (this.reEmitter instanceof Route && (thread || this.thread)) this.reEmitter = new ThreadedLinks(this.reEmitter, new ReEmitter(this));
    setThread.call(this, thread);
  };
}
