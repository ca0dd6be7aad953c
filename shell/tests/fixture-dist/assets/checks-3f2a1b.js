// Checks run inside the shell's own page under Xvfb. Each result is sent to
// the test driver named in ?control=…; the driver also controls the stand-in
// update feed and looks at what the shell did outside the page.
const params = new URLSearchParams(location.search);
const control = params.get('control');
const webVersion = params.get('web');
const ipc = window.__VEYRA_IPC__;

const post = (path, body) => fetch(control + path, { method: 'POST', body: typeof body === 'string' ? body : JSON.stringify(body) });
const tick = (ms = 50) => new Promise((resolve) => setTimeout(resolve, ms));

function assert(condition, message) {
  if (!condition) throw new Error(message);
}

async function check(name, body) {
  let ok = false;
  let detail = '';
  try {
    detail = (await body()) ?? '';
    ok = true;
  } catch (error) {
    detail = error && error.message ? error.message : String(error);
  }
  await post('/result', { name, ok, detail: String(detail) });
}

async function refused(promise, pattern) {
  try {
    await promise;
  } catch (error) {
    assert(pattern.test(String(error)), `refused with an unexpected error: ${error}`);
    return String(error);
  }
  throw new Error('the call was not refused');
}

async function sha256(text) {
  const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text));
  return btoa(String.fromCharCode(...new Uint8Array(digest)));
}

// A raw message to the shell, bypassing the bridge object.
async function rawCall(message) {
  return JSON.parse(await window.webkit.messageHandlers.veyraIpc.postMessage(JSON.stringify(message)));
}

function channel() {
  const frames = [];
  const id = ipc.transformCallback((frame) => frames.push(frame));
  return { frames, arg: `__CHANNEL__:${id}` };
}

// Back from the foreign page: the last step.
async function finish() {
  await post('/done', '');
  // A transfer still running at exit must not keep the shell alive or crash it.
  await ipc.invoke('plugin:http|fetch', { clientConfig: { method: 'GET', url: `${control}/hang` } });
  await ipc.invoke('plugin:process|exit', { code: 0 });
}

async function run() {
  await check('the page came from the embedded table', async () => {
    assert(location.origin === 'veyra://app', `origin ${location.origin}`);
    assert(location.pathname === '/index.html', `path ${location.pathname}`);
    const marker = await (await fetch('/fixture.txt')).text();
    assert(marker === 'embedded fixture marker\n', `marker ${JSON.stringify(marker)}`);
    const config = await (await fetch('/config.json')).json();
    assert(config.homeserver.options[0] === 'localhost', 'config.json');
    for (const path of ['/missing.txt', '/assets/..%2ffixture.txt', '/FIXTURE.TXT', '/assets/missing.js']) {
      const response = await fetch(path);
      assert(response.status === 404, `${path} answered ${response.status}`);
    }
    // A reload at a client route gets the start page.
    for (const path of ['/login', '/im/settings']) {
      const response = await fetch(path);
      const html = await response.text();
      assert(response.status === 200 && html.includes('<title>Veyra shell test page</title>'), `${path}: ${response.status}`);
      assert(/'nonce-/.test(response.headers.get('content-security-policy')), `${path} without a nonce`);
    }
    return 'fixture.txt and config.json served; unknown files 404; routes get the start page';
  });

  await check('the release stamp is written first in the head', async () => {
    const stamp = window.__VEYRA_NATIVE_RELEASE__;
    assert(stamp && stamp.version === '0.0.73' && stamp.platform === 'linux' && stamp.web === webVersion,
      `stamp ${JSON.stringify(stamp)}`);
    const shipped = await (await fetch('/native-release.json')).json();
    assert(JSON.stringify(shipped) === JSON.stringify(stamp), `native-release.json ${JSON.stringify(shipped)}`);
    const first = document.head.firstElementChild;
    assert(first.tagName === 'SCRIPT' && first.textContent.includes('__VEYRA_NATIVE_RELEASE__'), 'stamp script is not first');
    return JSON.stringify(stamp);
  });

  await check('the CSP header carries the nonce and the hashes', async () => {
    const response = await fetch('/index.html');
    const csp = response.headers.get('content-security-policy') || '';
    const html = await response.text();
    assert(csp.startsWith("default-src 'self'; connect-src 'self' https: wss: http:; img-src"), `policy ${csp}`);
    assert(csp.endsWith("frame-src 'self' https: http: blob:; worker-src 'self' blob:"), `policy end ${csp}`);
    const nonce = /'nonce-([A-Za-z0-9+/=]+)'/.exec(csp);
    assert(nonce, 'no nonce in the policy');
    const scriptSrc = csp.split('; ').find((d) => d.startsWith('script-src '));
    assert(scriptSrc.startsWith("script-src 'self' 'unsafe-inline' 'unsafe-eval' 'wasm-unsafe-eval' blob: 'sha256-"), scriptSrc);
    const doc = new DOMParser().parseFromString(html, 'text/html');
    const inline = [...doc.querySelectorAll('script:not([src])')];
    assert(inline.length === 4, `${inline.length} inline scripts`);
    for (const script of inline) {
      assert(script.getAttribute('nonce') === nonce[1], 'an inline script lacks the nonce of its response');
      const hash = await sha256(script.textContent);
      assert(scriptSrc.includes(`'sha256-${hash}'`), `hash of ${script.textContent.slice(0, 40)} missing`);
    }
    const external = doc.querySelector('script[src]');
    assert(!external.hasAttribute('nonce'), 'the external script got a nonce');
    const again = (await fetch('/index.html')).headers.get('content-security-policy');
    assert(!again.includes(nonce[0]), 'the nonce was reused');
    assert(window.__inlineBodyRan === true, 'a hashed inline script of the page did not run');
    assert(window.global === window, 'the inline shim did not run');
    return scriptSrc;
  });

  await check('an inline script without a hash does not run; a blob: script does', async () => {
    const violations = [];
    document.addEventListener('securitypolicyviolation', (event) => violations.push(event.violatedDirective));
    const inline = document.createElement('script');
    inline.textContent = 'window.__injectedInlineRan = true;';
    document.head.appendChild(inline);
    await new Promise((resolve) => {
      const script = document.createElement('script');
      script.src = URL.createObjectURL(new Blob(['window.__blobRan = true;'], { type: 'text/javascript' }));
      script.onload = resolve;
      script.onerror = resolve;
      document.head.appendChild(script);
    });
    await tick();
    assert(window.__injectedInlineRan !== true, 'the injected inline script ran');
    assert(window.__blobRan === true, 'the blob: script did not run');
    assert(violations.some((d) => d.startsWith('script-src')), `violations: ${violations.join(',')}`);
    return 'blocked and reported; blob ran';
  });

  await check('the facilities the web client needs work on the shell origin', async () => {
    assert(window.isSecureContext, 'not a secure context');
    localStorage.setItem('veyra-shell-test', '1');
    assert(localStorage.getItem('veyra-shell-test') === '1', 'localStorage');
    sessionStorage.setItem('veyra-shell-test', '1');
    await new Promise((resolve, reject) => {
      const request = indexedDB.open('veyra-shell-test', 1);
      request.onupgradeneeded = () => request.result.createObjectStore('keys');
      request.onsuccess = () => {
        request.result.close();
        resolve();
      };
      request.onerror = () => reject(request.error);
    });
    const key = await crypto.subtle.generateKey({ name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']);
    assert(key.extractable === false, 'AES-GCM key');
    assert(typeof crypto.randomUUID() === 'string', 'randomUUID');
    // The smallest module: "\0asm" version 1.
    const wasm = await WebAssembly.instantiate(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0]));
    assert(wasm.instance, 'WebAssembly');
    const worker = new Worker(URL.createObjectURL(new Blob(['postMessage(6 * 7)'], { type: 'text/javascript' })));
    const answer = await new Promise((resolve) => {
      worker.onmessage = (event) => resolve(event.data);
    });
    worker.terminate();
    assert(answer === 42, 'blob worker');
    await navigator.locks.request('veyra-shell-test', async () => {});
    return 'storage, databases, crypto, wasm, workers, locks';
  });

  await check('the bridge answers an allowed command', async () => {
    const version = await ipc.invoke('plugin:app|version');
    assert(version === '0.0.73', `version ${version}`);
    const label = await ipc.invoke('plugin:window|title');
    assert(label === 'Veyra', `title ${label}`);
    return version;
  });

  await check('a command outside the permission table is refused', async () =>
    refused(ipc.invoke('plugin:fs|read_text_file', { path: '/etc/passwd' }), /not allowed/));

  await check('a call without the per-launch key is refused', async () => {
    const missing = await rawCall({ cmd: 'plugin:shell|open', args: { path: 'https://example.org/no-key' }, origin: location.origin });
    assert(missing.error && /key/.test(missing.error), `answer ${JSON.stringify(missing)}`);
    const wrong = await rawCall({
      cmd: 'plugin:shell|open', args: { path: 'https://example.org/wrong-key' }, origin: location.origin, secret: '0'.repeat(64),
    });
    assert(wrong.error && /key/.test(wrong.error), `answer ${JSON.stringify(wrong)}`);
    return missing.error;
  });

  await check('plugin:shell|open refuses file:///etc/passwd', async () =>
    refused(ipc.invoke('plugin:shell|open', { path: 'file:///etc/passwd' }), /may not be opened/));

  await check('native HTTP refuses a URL outside http and https', async () =>
    refused(ipc.invoke('plugin:http|fetch', { clientConfig: { method: 'GET', url: 'file:///etc/passwd' } }), /outside the scope/));

  await check('native HTTP fetches from a worker', async () => {
    const rid = await ipc.invoke('plugin:http|fetch', { clientConfig: { method: 'GET', url: `${control}/ping`, headers: [['x-test', '1']] } });
    const response = await ipc.invoke('plugin:http|fetch_send', { rid });
    assert(response.status === 200, `status ${response.status}`);
    const body = atob(await ipc.invoke('plugin:http|fetch_read_body', { rid }));
    assert(body === 'pong', `body ${body}`);
    await ipc.invoke('plugin:resources|close', { rid });
    await refused(ipc.invoke('plugin:resources|close', { rid }), /no open resource/);
    return 'pong';
  });

  await check('native HTTP requests can be cancelled', async () => {
    const rid = await ipc.invoke('plugin:http|fetch', { clientConfig: { method: 'GET', url: `${control}/hang` } });
    const sending = ipc.invoke('plugin:http|fetch_send', { rid });
    await ipc.invoke('plugin:http|fetch_cancel', { rid });
    return refused(sending, /cancelled/);
  });

  await check('frames get no bridge', async () => {
    const frame = document.createElement('iframe');
    frame.src = '/frame.html';
    await new Promise((resolve) => {
      frame.onload = resolve;
      document.body.appendChild(frame);
    });
    assert(frame.contentWindow.__VEYRA_IPC__ === undefined, 'the frame has the bridge');
    return 'none';
  });

  await check('link clicks: target _blank and ctrl-clicks go to the system, others stay', async () => {
    const outcomes = {};
    const click = (href, target, init) => {
      const a = document.createElement('a');
      a.href = href;
      if (target) a.target = target;
      a.textContent = href;
      const span = document.createElement('span');
      a.appendChild(span);
      document.body.appendChild(a);
      let prevented = null;
      const observe = (event) => {
        prevented = event.defaultPrevented;
        event.preventDefault(); // keep the test page where it is
      };
      window.addEventListener('click', observe);
      span.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, composed: true, button: 0, ...init }));
      window.removeEventListener('click', observe);
      a.remove();
      return prevented;
    };
    outcomes.blank = click('https://example.org/opened-by-click', '_blank');
    outcomes.plain = click('https://example.org/stays-in-view');
    outcomes.ctrl = click('https://example.org/opened-by-ctrl-click', null, { ctrlKey: true });
    outcomes.file = click('file:///etc/passwd', '_blank');
    outcomes.ctrlAlt = click('https://example.org/ctrl-alt-click', null, { ctrlKey: true, altKey: true });
    outcomes.ctrlMiddle = click('https://example.org/ctrl-middle-click', null, { ctrlKey: true, button: 1 });
    await ipc.invoke('plugin:app|version'); // calls are answered in order: the opens are done
    assert(outcomes.blank === true, 'target _blank link was not intercepted');
    assert(outcomes.plain === false, 'a plain link was intercepted');
    assert(outcomes.ctrl === true, 'ctrl-click was not intercepted');
    assert(outcomes.file === false, 'a file: link was intercepted');
    assert(outcomes.ctrlAlt === false, 'a ctrl-click with alt held was intercepted');
    assert(outcomes.ctrlMiddle === false, 'a middle-button ctrl-click was intercepted');
    assert(location.pathname === '/index.html', 'the web view navigated');
    return JSON.stringify(outcomes);
  });

  await check('the page notification interface is the shell one', async () => {
    assert(typeof Notification === 'function' && typeof Notification.requestPermission === 'function', 'no interface');
    await tick(100);
    const before = Notification.permission;
    assert(['granted', 'denied', 'default'].includes(before), `permission ${before}`);
    try {
      Notification.permission = 'granted';
    } catch {
      // read-only
    }
    assert(Notification.permission === before, 'the permission could be written');
    return before;
  });

  await check('a notification goes to the desktop, with the permission it reports', async () => {
    assert(Notification.permission === 'granted', `permission ${Notification.permission}`);
    assert((await Notification.requestPermission()) === 'granted', 'requestPermission');
    const shown = new Notification('Alice', { body: 'New message from <b>Bob</b> & co', silent: true, icon: '/logo.svg' });
    assert(shown.title === 'Alice' && shown.body.startsWith('New message'), 'notification fields');
    return 'sent';
  });

  await check('plugin:updater|check answers nothing for an equal version', async () => {
    await post('/feed', 'none');
    const unpublished = await ipc.invoke('plugin:updater|check');
    assert(unpublished === null || unpublished === undefined, `nothing published: ${JSON.stringify(unpublished)}`);
    await post('/feed', 'equal');
    const update = await ipc.invoke('plugin:updater|check');
    assert(update === null || update === undefined, `answer ${JSON.stringify(update)}`);
    return 'nothing';
  });

  let pending;
  await check('plugin:updater|check answers the update record for a newer version', async () => {
    await post('/feed', 'newer');
    pending = await ipc.invoke('plugin:updater|check');
    assert(pending && typeof pending.rid === 'number', `answer ${JSON.stringify(pending)}`);
    assert(pending.version === '0.0.74' && pending.currentVersion === '0.0.73', JSON.stringify(pending));
    assert(pending.body === 'Fixes and improvements.' && pending.date === '2025-01-02T03:04:05Z', JSON.stringify(pending));
    assert(pending.rawJson && pending.rawJson.platforms['linux-x86_64'].url.endsWith('.AppImage'), 'rawJson');
    return JSON.stringify({ version: pending.version, rid: pending.rid });
  });

  await check('a download whose signature does not verify is refused and installs nothing', async () => {
    await post('/feed', 'altered-package');
    const update = await ipc.invoke('plugin:updater|check');
    const events = channel();
    const error = await refused(
      ipc.invoke('plugin:updater|download_and_install', { rid: update.rid, onEvent: events.arg }), /signature/);
    await post('/checkpoint', 'after-refused-install');
    return error;
  });

  await check('a signed package installs, with progress events in order', async () => {
    await post('/feed', 'newer');
    const update = await ipc.invoke('plugin:updater|check');
    const events = channel();
    await ipc.invoke('plugin:updater|download_and_install', { rid: update.rid, onEvent: events.arg });
    await tick(100);
    const frames = events.frames;
    frames.forEach((frame, i) => assert(frame.index === i, `frame ${i} has index ${frame.index}`));
    const names = frames.filter((f) => 'message' in f).map((f) => f.message.event);
    assert(names[0] === 'Started' && names.at(-1) === 'Finished' && names.includes('Progress'), names.join(','));
    assert(frames.at(-1).end === true, 'no end marker');
    await post('/checkpoint', 'after-install');
    return names.join(',');
  });

  await check('download and install also run as separate steps', async () => {
    const update = await ipc.invoke('plugin:updater|check');
    await refused(ipc.invoke('plugin:updater|install', { rid: update.rid }), /not been downloaded/);
    const events = channel();
    await ipc.invoke('plugin:updater|download', { rid: update.rid, onEvent: events.arg });
    await ipc.invoke('plugin:updater|install', { rid: update.rid });
    await refused(ipc.invoke('plugin:updater|install', { rid: 999999 }), /no pending update/);
    return 'downloaded, then installed';
  });

  // The driver's page reports what a document of another origin sees, then comes back here.
  const back = `${location.origin}/index.html?control=${encodeURIComponent(control)}&web=${encodeURIComponent(webVersion)}&phase=finish`;
  location.href = `${control}/foreign?back=${encodeURIComponent(back)}`;
}

(params.get('phase') === 'finish' ? finish() : run()).catch((error) => post('/result', { name: 'checks crashed', ok: false, detail: String(error && error.stack) }));
