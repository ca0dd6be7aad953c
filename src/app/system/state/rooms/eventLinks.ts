// The Matrix library passes some events of every message on to the client and
// its room ("replaced", "visibility changed", "before redaction", "decrypted")
// by adding, per message, a map, a listener closure per event name and a
// listener list, plus a re-emitter with its own weak map that only threads
// use. With thousands of messages that is a few MiB of the page's heap for
// events that almost never fire. Here a message keeps one small record of
// where its events go instead, read when it emits; what a listener on the
// client or the room receives is unchanged (the same arguments with the
// message appended, before the message's own listeners, as before).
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

const NONE: readonly unknown[] = [];

/** Where one message's events are passed on to, in place of its own re-emitter. */
export class EventLinks {
  /** Alternating target and event name, in the order they were asked for. */
  private forwards: readonly unknown[] = NONE;

  constructor(
    private readonly event: MatrixEvent,
    /** The library's re-emitter of the message (threads re-emit through it); made when first needed. */
    private inner: ReEmitterLike | null,
    private readonly ReEmitter: ReEmitterClass,
  ) {}

  /** Passes `name` of the message on to `target` (once per target and name). */
  link(target: Emitter, name: string): void {
    const f = this.forwards;
    for (let i = 0; i < f.length; i += 2) if (f[i] === target && f[i + 1] === name) return;
    // A new array of the exact size: pushing would reserve room for a dozen more.
    this.forwards = [...f, target, name];
  }

  unlink(target: Emitter, name: string): void {
    const f = this.forwards;
    for (let i = 0; i < f.length; i += 2) {
      if (f[i] === target && f[i + 1] === name) {
        this.forwards = [...f.slice(0, i), ...f.slice(i + 2)];
        return;
      }
    }
  }

  /** Emits `name` on every target it is linked to; whether any was. */
  forward(name: string, args: unknown[]): boolean {
    const f = this.forwards;
    if (f.length === 0) return false;
    let any = false;
    // Unlinking replaces the array, so a listener that unlinks does not disturb this loop.
    const list = f;
    for (let i = 0; i < list.length; i += 2) {
      if (list[i + 1] !== name) continue;
      const target = list[i] as Emitter;
      any = true;
      // As the library's re-emitter: an "error" nobody listens to on the target is dropped, not thrown.
      if (name === 'error' && target.listenerCount('error') === 0) continue;
      target.emit(name, ...args, this.event);
    }
    return any;
  }

  // The message's own re-emitter interface (threads pass their updates on to the message).
  reEmit(source: unknown, names: readonly string[]): void {
    this.inner ??= new this.ReEmitter(this.event);
    this.inner.reEmit(source, names);
  }

  stopReEmitting(source: unknown, names: readonly string[]): void {
    this.inner?.stopReEmitting(source, names);
  }
}

interface LinkedEvent {
  reEmitter: unknown;
  thread?: unknown;
}

let installed = false;

/**
 * Makes the library's re-emitters link messages instead of listening on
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

  const linksOf = (event: MatrixEvent): EventLinks => {
    const e = event as unknown as LinkedEvent;
    if (e.reEmitter instanceof EventLinks) return e.reEmitter;
    // The library's own re-emitter is only used once a thread is set; until then it can go.
    const links = new EventLinks(event, e.thread ? (e.reEmitter as ReEmitterLike) : null, ReEmitter);
    e.reEmitter = links;
    return links;
  };

  proto.reEmit = function (this: ReEmitterLike, source: unknown, names: readonly string[]): void {
    if (!(source instanceof MatrixEvent)) return reEmit.call(this, source, names);
    const links = linksOf(source);
    for (const name of names) links.link(this.target, name);
  };
  proto.stopReEmitting = function (this: ReEmitterLike, source: unknown, names: readonly string[]): void {
    if (source instanceof MatrixEvent) {
      const links = (source as unknown as LinkedEvent).reEmitter;
      if (links instanceof EventLinks) for (const name of names) links.unlink(this.target, name);
    }
    // Links made before this was installed are listeners.
    stopReEmitting.call(this, source, names);
  };

  const eventProto = MatrixEvent.prototype as unknown as { emit: (name: string, ...args: unknown[]) => boolean };
  const emit = eventProto.emit;
  eventProto.emit = function (this: LinkedEvent, name: string, ...args: unknown[]): boolean {
    const links = this.reEmitter;
    const forwarded = links instanceof EventLinks ? links.forward(name, args) : false;
    // A linked "error" counts as heard, as it did with a listener on the message.
    if (forwarded && name === 'error' && (this as unknown as Emitter).listenerCount('error') === 0) return true;
    return emit.call(this, name, ...args) || forwarded;
  };
}
