// Link interception A: a click on a link meant for a new window (target
// "_blank") with a web, mail or telephone address opens it in the system's
// default handler instead of the web view.
(function () {
  'use strict';
  var ipc = window.__VEYRA_IPC__;
  if (!ipc) return;
  var SCHEMES = ['http://', 'https://', 'mailto:', 'tel:'];

  function onClick(event) {
    var node = event.target;
    while (node && !(node.tagName && node.tagName.toUpperCase() === 'A')) node = node.parentElement || null;
    if (!node) return;
    var href = node.href;
    if (typeof href !== 'string' || href === '' || node.target !== '_blank') return;
    for (var i = 0; i < SCHEMES.length; i++) {
      if (href.indexOf(SCHEMES[i]) === 0) {
        event.preventDefault();
        ipc.invoke('plugin:shell|open', { path: href }).catch(function (error) {
          console.error('[shell] opening a link failed:', error);
        });
        return;
      }
    }
  }

  function attach() {
    document.body.addEventListener('click', onClick);
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', attach, { once: true });
  else attach();
})();
