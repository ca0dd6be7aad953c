// The native bridge object, injected into the shell's own top-level document
// before any of its scripts. Every call carries the per-launch key and the
// document's origin; the shell checks both and the permission table.
(function () {
  'use strict';
  var KEY = '@@BRIDGE_KEY@@';
  var ORIGINS = @@ORIGINS@@;
  if (window.top !== window || ORIGINS.indexOf(location.origin) < 0) return;
  if (Object.prototype.hasOwnProperty.call(window, '__VEYRA_IPC__')) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.veyraIpc;
  if (!channel) return;
  // Taken now, so a page script replacing window.webkit later changes nothing.
  var post = channel.postMessage.bind(channel);
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var callbacks = new Map();

  function newId() {
    var buffer = new Uint32Array(1);
    do {
      crypto.getRandomValues(buffer);
    } while (buffer[0] === 0 || callbacks.has(buffer[0]));
    return buffer[0];
  }

  function transformCallback(callback, once) {
    if (typeof callback !== 'function') throw new TypeError('callback must be a function');
    var id = newId();
    callbacks.set(id, { callback: callback, once: !!once });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function deliver(id, payload) {
    var entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    entry.callback(payload);
  }

  function invoke(cmd, args, options) {
    return new Promise(function (resolve, reject) {
      var message;
      try {
        message = stringify({
          cmd: String(cmd),
          args: args === undefined || args === null ? {} : args,
          options: options === undefined ? null : options,
          origin: location.origin,
          secret: KEY,
        });
      } catch (error) {
        reject(String(error && error.message ? error.message : error));
        return;
      }
      post(message).then(
        function (answer) {
          var result;
          try {
            result = parse(answer);
          } catch (error) {
            reject('malformed answer from the shell');
            return;
          }
          if (result && Object.prototype.hasOwnProperty.call(result, 'error')) reject(result.error);
          else resolve(result ? result.ok : undefined);
        },
        function (error) {
          reject(String(error && error.message ? error.message : error));
        },
      );
    });
  }

  var bridge = Object.freeze({
    invoke: invoke,
    transformCallback: transformCallback,
    unregisterCallback: unregisterCallback,
  });
  Object.defineProperty(window, '__VEYRA_IPC__', { value: bridge, enumerable: false, configurable: false, writable: false });
  Object.defineProperty(window, '__VEYRA_IPC_DELIVER__', {
    value: deliver,
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
