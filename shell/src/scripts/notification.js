// The page's notification interface, backed by the shell's notification
// service: creating a notification sends its title and options to the
// system; the permission is what the service reports.
(function () {
  'use strict';
  var ipc = window.__VEYRA_IPC__;
  if (!ipc) return;
  var PLATFORM = '@@PLATFORM@@';
  var permission = 'default';

  function normalise(answer) {
    if (answer === 'granted' || answer === 'denied') return answer;
    return 'default'; // "prompt", "prompt-with-rationale" and anything unknown
  }

  class Notification extends EventTarget {
    constructor(title, options) {
      super();
      if (arguments.length === 0) throw new TypeError("Failed to construct 'Notification': 1 argument required.");
      var record = Object.assign({}, options && typeof options === 'object' ? options : {});
      record.title = String(title);
      this.title = record.title;
      this.body = record.body === undefined ? '' : String(record.body);
      this.icon = record.icon === undefined ? '' : String(record.icon);
      this.badge = record.badge === undefined ? '' : String(record.badge);
      this.tag = record.tag === undefined ? '' : String(record.tag);
      this.silent = record.silent === undefined ? null : !!record.silent;
      this.data = record.data === undefined ? null : record.data;
      this.onclick = null;
      this.onclose = null;
      this.onerror = null;
      this.onshow = null;
      ipc.invoke('plugin:notification|notify', { options: record }).catch(function (error) {
        console.error('[notification] showing a notification failed:', error);
      });
    }
    close() {}
    static get permission() {
      return permission;
    }
    static requestPermission(callback) {
      return ipc.invoke('plugin:notification|request_permission').then(function (answer) {
        permission = normalise(answer);
        if (typeof callback === 'function') callback(permission);
        return permission;
      });
    }
  }
  Object.defineProperty(Notification, 'maxActions', { value: 0 });

  Object.defineProperty(window, 'Notification', { value: Notification, writable: true, configurable: true });

  if (PLATFORM !== 'windows') {
    ipc.invoke('plugin:notification|is_permission_granted').then(
      function (granted) {
        if (granted === true) permission = 'granted';
        else if (granted === false) permission = 'denied';
      },
      function (error) {
        console.error('[notification] reading the permission failed:', error);
      },
    );
  }
})();
