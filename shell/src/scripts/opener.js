// Link interception B: ctrl- or shift-clicks on links (and target "_blank"
// links interception A left alone) open in the system's default handler.
(function () {
  'use strict';
  var ipc = window.__VEYRA_IPC__;
  if (!ipc) return;
  var PROTOCOLS = ['http:', 'https:', 'mailto:', 'tel:'];

  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var path = event.composedPath();
    var anchor = null;
    for (var i = 0; i < path.length; i++) {
      if (path[i] instanceof HTMLAnchorElement) {
        anchor = path[i];
        break;
      }
    }
    if (!anchor || !anchor.href) return;
    if (!(anchor.target === '_blank' || event.ctrlKey || event.shiftKey)) return;
    var url;
    try {
      url = new URL(anchor.href);
    } catch (error) {
      return;
    }
    if (PROTOCOLS.indexOf(url.protocol) < 0) return;
    event.preventDefault();
    ipc.invoke('plugin:opener|open_url', { url: url.href }).catch(function (error) {
      console.error('[opener] opening a link failed:', error);
    });
  });
})();
