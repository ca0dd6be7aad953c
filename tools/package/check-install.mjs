#!/usr/bin/env node
// Checks the Debian package the way a user meets it: installed, `veyra` opens
// its window on the login screen. Two ways to install it:
//
//   node tools/package/check-install.mjs --deb build/veyra_0.0.73_amd64.deb --chroot DIR
//       DIR is a clean Debian system (debootstrap); the package is installed
//       there with `apt install ./veyra_….deb` and run inside it (run as root).
//   node tools/package/check-install.mjs --deb build/veyra_0.0.73_amd64.deb --extract
//       the package's files are unpacked into a scratch folder and its
//       binary is run from there, on this machine's libraries.
//
// The window runs on a private Xvfb. A stand-in homeserver on the build's
// homeserver port (--homeserver-port, 8008 for `make package`) answers the
// login screen's first requests, which tells that screen is up; a screenshot
// is written to --screenshot (default test-results/package/login.png).
import { execFileSync, spawn } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { parseArgs } from 'node:util';
import { crc32, deflateSync } from 'node:zlib';

const { values } = parseArgs({
  options: {
    deb: { type: 'string' },
    chroot: { type: 'string' },
    extract: { type: 'boolean', default: false },
    'homeserver-port': { type: 'string', default: '8008' },
    screenshot: { type: 'string', default: 'test-results/package/login.png' },
    seconds: { type: 'string', default: '120' },
  },
});
if (!values.deb || (!values.chroot && !values.extract)) {
  console.error('usage: check-install.mjs --deb FILE (--chroot DIR | --extract)');
  process.exit(2);
}
const deb = resolve(values.deb);
const results = [];
const record = (name, ok, detail = '') => {
  results.push(ok);
  console.log(`${ok ? 'ok' : 'not ok'} - ${name}${detail ? `: ${detail}` : ''}`);
};

// -- the stand-in homeserver -------------------------------------------------------

function startHomeserverStandIn(port) {
  const requests = [];
  const server = createServer((req, res) => {
    requests.push(`${req.method} ${req.url}`);
    const cors = { 'access-control-allow-origin': '*', 'access-control-allow-headers': '*', 'content-type': 'application/json' };
    const path = new URL(req.url, 'http://hs').pathname;
    if (req.method === 'OPTIONS') return res.writeHead(204, cors).end();
    if (path === '/_matrix/client/versions') return res.writeHead(200, cors).end(JSON.stringify({ versions: ['v1.11'] }));
    if (path === '/_matrix/client/v3/login') return res.writeHead(200, cors).end(JSON.stringify({ flows: [{ type: 'm.login.password' }] }));
    res.writeHead(404, cors).end(JSON.stringify({ errcode: 'M_NOT_FOUND', error: 'not here' }));
  });
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => ok({ requests, close: () => new Promise((done) => server.close(done)) }));
  });
}

// -- X server and screenshot ----------------------------------------------------------

function startXvfb(fbdir) {
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x800x24', '-nolisten', 'tcp', '-fbdir', fbdir], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  return new Promise((ok, fail) => {
    let text = '';
    child.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) ok({ display: `:${text.trim()}`, child });
    });
    child.once('exit', (code) => fail(new Error(`Xvfb exited with ${code}`)));
  });
}

/** Xvfb's frame buffer file (XWD, 32 bits per pixel) as a PNG, and how many colours it holds. */
function screenshot(xwdFile, pngFile) {
  const b = readFileSync(xwdFile);
  const header = (i) => b.readUInt32BE(i * 4);
  const [headerSize, width, height, byteOrder, bitsPerPixel, bytesPerLine, ncolors] = [header(0), header(4), header(5), header(7), header(11), header(12), header(19)];
  if (bitsPerPixel !== 32) throw new Error(`unexpected frame buffer depth ${bitsPerPixel}`);
  const data = headerSize + ncolors * 12;
  const raw = Buffer.alloc((width * 3 + 1) * height);
  const colours = new Set();
  for (let y = 0; y < height; y++) {
    raw[y * (width * 3 + 1)] = 0;
    for (let x = 0; x < width; x++) {
      const at = data + y * bytesPerLine + x * 4;
      const pixel = byteOrder === 0 ? b.readUInt32LE(at) : b.readUInt32BE(at);
      const out = y * (width * 3 + 1) + 1 + x * 3;
      raw[out] = (pixel >> 16) & 0xff;
      raw[out + 1] = (pixel >> 8) & 0xff;
      raw[out + 2] = pixel & 0xff;
      if (x % 8 === 0 && y % 8 === 0) colours.add(pixel & 0xffffff);
    }
  }
  const chunk = (type, body) => {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(body.length);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([Buffer.from(type), body])));
    return Buffer.concat([length, Buffer.from(type), body, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 2, 0, 0, 0], 8);
  mkdirSync(dirname(pngFile), { recursive: true });
  writeFileSync(pngFile, Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr), chunk('IDAT', deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]));
  return colours.size;
}

// -- installing -----------------------------------------------------------------------

const run = (cmd, args, opts = {}) => execFileSync(cmd, args, { stdio: ['ignore', 'pipe', 'pipe'], encoding: 'utf8', ...opts });

const mounts = [];
function bindMount(source, target) {
  mkdirSync(target, { recursive: true });
  run('mount', ['--bind', source, target]);
  mounts.push(target);
}

/** Installs the package; answers how to start `veyra` and the environment it needs. */
function install(xSocketDir) {
  if (values.extract) {
    const tree = mkdtempSync(join(tmpdir(), 'veyra-package-tree-'));
    run('dpkg-deb', ['-x', deb, tree]);
    const files = run('dpkg-deb', ['--contents', deb]);
    for (const wanted of ['./usr/bin/veyra', './usr/share/applications/chat.veyra.desktop.desktop', './usr/share/icons/hicolor/256x256/apps/veyra.png']) {
      record(`the package holds ${wanted}`, files.includes(` ${wanted}\n`) || files.endsWith(` ${wanted}`));
    }
    return { command: [join(tree, 'usr/bin/veyra')], cleanup: () => rmSync(tree, { recursive: true, force: true }) };
  }
  const root = resolve(values.chroot);
  if (!existsSync(join(root, 'usr/bin/apt'))) throw new Error(`${root} is not a Debian system (make one with debootstrap)`);
  bindMount('/proc', join(root, 'proc'));
  bindMount('/sys', join(root, 'sys'));
  bindMount('/dev', join(root, 'dev'));
  bindMount('/dev/pts', join(root, 'dev/pts'));
  bindMount(xSocketDir, join(root, 'tmp/.X11-unix'));
  copyFileSync('/etc/resolv.conf', join(root, 'etc/resolv.conf'));
  copyFileSync(deb, join(root, 'tmp', basename(deb)));
  const aptEnv = { ...process.env, DEBIAN_FRONTEND: 'noninteractive' };
  run('chroot', [root, 'apt-get', 'update', '-q'], { env: aptEnv, stdio: 'inherit' });
  run('chroot', [root, 'sh', '-c', `cd /tmp && apt-get install -y -q ./${basename(deb)}`], { env: aptEnv, stdio: 'inherit' });
  const where = run('chroot', [root, 'sh', '-c', 'command -v veyra']).trim();
  record('apt installs the package and "veyra" is a command', where === '/usr/bin/veyra', where);
  const entry = run('chroot', [root, 'cat', '/usr/share/applications/chat.veyra.desktop.desktop']);
  record('the desktop entry starts "veyra" with the hicolor icon', /^Exec=veyra$/m.test(entry) && /^Icon=veyra$/m.test(entry) &&
    existsSync(join(root, 'usr/share/icons/hicolor/256x256/apps/veyra.png')));
  return { command: ['chroot', root, '/usr/bin/veyra'], cleanup: () => undefined };
}

// -- the check ------------------------------------------------------------------------

const fbdir = mkdtempSync(join(tmpdir(), 'veyra-package-fb-'));
const home = mkdtempSync(join(values.chroot ? join(resolve(values.chroot), 'tmp') : tmpdir(), 'veyra-home-'));
let xvfb;
let hs;
let app;
let installed;
try {
  xvfb = await startXvfb(fbdir);
  hs = await startHomeserverStandIn(Number(values['homeserver-port']));
  installed = install('/tmp/.X11-unix');
  const homeInside = values.chroot ? `/tmp/${basename(home)}` : home;
  const env = {
    PATH: '/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin',
    HOME: homeInside,
    XDG_RUNTIME_DIR: homeInside,
    DISPLAY: xvfb.display,
    DBUS_SESSION_BUS_ADDRESS: 'disabled:',
    NO_AT_BRIDGE: '1',
    LIBGL_ALWAYS_SOFTWARE: '1',
    WEBKIT_DISABLE_COMPOSITING_MODE: '1',
    VEYRA_STARTUP_TRACE: '1',
  };
  let output = '';
  const [cmd, ...args] = installed.command;
  app = spawn(cmd, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  app.stdout.on('data', (d) => (output += d));
  app.stderr.on('data', (d) => (output += d));
  const exited = new Promise((done) => app.once('exit', (code, signal) => done({ code, signal })));

  const deadline = Date.now() + Number(values.seconds) * 1000;
  const loginAsked = () => hs.requests.some((r) => r.startsWith('GET /_matrix/client/v3/login'));
  while (!loginAsked() && Date.now() < deadline && app.exitCode === null) await new Promise((r) => setTimeout(r, 250));
  record('the login screen asks the homeserver for its sign-in methods', loginAsked(), hs.requests.join(', '));
  const windows = run('xwininfo', ['-root', '-tree', '-display', xvfb.display]);
  record('a window named "Veyra" is open', /"Veyra"/.test(windows));
  record('the process keeps running', app.exitCode === null, app.exitCode === null ? '' : output.slice(-2000));
  // Let the screen settle on what the login screen draws, then keep a picture of it.
  await new Promise((r) => setTimeout(r, 1500));
  const colours = screenshot(join(fbdir, 'Xvfb_screen0'), resolve(values.screenshot));
  record('the screen shows a drawn page, kept as a screenshot', colours > 8, `${colours} colours, ${values.screenshot}`);
  if (results.some((ok) => !ok)) console.log(`--- veyra output ---\n${output.slice(-4000)}`);
  app.kill('SIGTERM');
  await exited;
} catch (error) {
  record('check', false, error.stack);
} finally {
  if (app && app.exitCode === null) app.kill('SIGKILL');
  await hs?.close();
  xvfb?.child.kill('SIGTERM');
  installed?.cleanup();
  for (const target of mounts.reverse()) {
    try {
      run('umount', ['-l', target]);
    } catch {
      // already gone
    }
  }
  rmSync(home, { recursive: true, force: true });
  rmSync(fbdir, { recursive: true, force: true });
}
const failed = results.filter((ok) => !ok).length;
console.log(`${results.length - failed} passed, ${failed} failed`);
process.exit(failed || results.length === 0 ? 1 : 0);
