#!/usr/bin/env node
// Stand-in for the maker's update server: serves the Linux feed
// "/veyra/appimage/releases/latest.json" and the packages it names, signed
// with a throwaway minisign key made when the server starts (the secret key
// never leaves the server's temporary folder).
//
//   node tools/update-feed/server.mjs [--port 8090] [--version 0.0.74] [--notes "…"]
//
// prints the feed URL and the public key setting to build the shell with:
//   VEYRA_LINUX_UPDATE_SERVER=<url> VEYRA_UPDATER_PUBKEY=<key> make shell
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs, promisify } from 'node:util';

const run = promisify(execFile);
export const FEED_PATH = '/veyra/appimage/releases/latest.json';
export const TARGET = 'linux-x86_64';

/**
 * Starts the feed. `setRelease` publishes a version (or nothing, with null);
 * `corrupt` serves an altered package ("package") or signature ("signature")
 * so that verification must fail. `setReachable(false)` drops every
 * connection without an answer, as an unreachable server would.
 */
export async function startUpdateFeed({ port = 0, host = '127.0.0.1', minisign = 'minisign' } = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'veyra-update-feed-'));
  const publicKeyFile = join(dir, 'feed.pub');
  const secretKeyFile = join(dir, 'feed.key');
  await run(minisign, ['-G', '-W', '-f', '-p', publicKeyFile, '-s', secretKeyFile]);
  const publicKeySetting = Buffer.from(readFileSync(publicKeyFile)).toString('base64');

  let manifest = null;
  let reachable = true;
  const packages = new Map(); // file name → bytes served
  const requests = [];

  const server = createServer((req, res) => {
    const path = new URL(req.url, 'http://feed').pathname;
    requests.push(path);
    if (!reachable) {
      req.socket.destroy();
      return;
    }
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405).end();
      return;
    }
    if (path === FEED_PATH) {
      if (!manifest) {
        res.writeHead(204).end();
        return;
      }
      const body = JSON.stringify(manifest, null, 2);
      res.writeHead(200, { 'content-type': 'application/json', 'cache-control': 'no-cache' }).end(body);
      return;
    }
    const name = path.startsWith('/veyra/appimage/releases/') ? path.slice('/veyra/appimage/releases/'.length) : '';
    const bytes = packages.get(name);
    if (!bytes) {
      res.writeHead(404, { 'content-type': 'text/plain' }).end('not found');
      return;
    }
    res.writeHead(200, { 'content-type': 'application/octet-stream', 'content-length': bytes.length }).end(bytes);
  });
  await new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, host, ok);
  });
  const url = `http://${host}:${server.address().port}`;

  async function setRelease(release) {
    if (!release) {
      manifest = null;
      return;
    }
    const { version, notes = null, pubDate = null, corrupt = null } = release;
    const name = `Veyra_${version}_amd64.AppImage`;
    const bytes = release.package ?? Buffer.from(`#!/bin/sh\necho "Veyra ${version}"\n${'#'.repeat(64 * 1024)}\n`);
    const file = join(dir, name);
    writeFileSync(file, bytes);
    await run(minisign, ['-S', '-s', secretKeyFile, '-m', file, '-x', `${file}.minisig`, '-t', `Veyra ${version} ${TARGET}`]);
    let signatureFile = readFileSync(`${file}.minisig`, 'utf8');
    let served = Buffer.from(bytes);
    if (corrupt === 'package') served[served.length >> 1] ^= 0x01;
    if (corrupt === 'signature') {
      const lines = signatureFile.split('\n');
      const raw = Buffer.from(lines[1], 'base64');
      raw[20] ^= 0x01;
      lines[1] = raw.toString('base64');
      signatureFile = lines.join('\n');
    }
    packages.set(name, served);
    manifest = {
      version,
      notes,
      pub_date: pubDate,
      platforms: {
        [TARGET]: {
          url: `${url}/veyra/appimage/releases/${name}`,
          signature: Buffer.from(signatureFile).toString('base64'),
        },
      },
    };
    return { name, bytes };
  }

  async function close() {
    await new Promise((ok) => server.close(ok));
    server.closeAllConnections?.();
    rmSync(dir, { recursive: true, force: true });
  }

  const setReachable = (on) => {
    reachable = Boolean(on);
  };

  return { url, feedUrl: url + FEED_PATH, publicKeySetting, setRelease, setReachable, requests, close };
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const { values } = parseArgs({
    options: {
      port: { type: 'string', default: '8090' },
      version: { type: 'string', default: '0.0.74' },
      notes: { type: 'string', default: 'Fixes and improvements.' },
    },
  });
  const feed = await startUpdateFeed({ port: Number(values.port) });
  await feed.setRelease({ version: values.version, notes: values.notes, pubDate: new Date().toISOString() });
  console.log(`Update feed:  ${feed.feedUrl}  (version ${values.version})`);
  console.log(`Public key:   ${feed.publicKeySetting}`);
  console.log('Build the shell against it with:');
  console.log(`  VEYRA_LINUX_UPDATE_SERVER=${feed.url} VEYRA_UPDATER_PUBKEY=${feed.publicKeySetting} (fresh shell/build)`);
  const stop = async () => {
    await feed.close();
    process.exit(0);
  };
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}
