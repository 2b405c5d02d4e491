// Serves the browser build's site and prints its address:
//   node tools/web_serve.mjs SITE_DIR [--host HOST] [--port PORT] [SOURCE OPTIONS]
// HOST is 127.0.0.1 unless given (0.0.0.0 shows the page to the local network); PORT 0 or none
// takes a free one. Only the site's own files are served, so nothing else of the build folder
// is exposed; GET and HEAD are answered. The source options are the program's (--flightgear[=PORT]
// or --xplane[=PORT], --listen ADDRESS, --instruments): the pages opened with ?live follow that
// source (tools/web_live.mjs).
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';

import { loadWebSocket, openLive, parseSourceOptions } from './web_live.mjs';

const kHtml = 'text/html; charset=utf-8', kText = 'text/plain; charset=utf-8';
const kFiles = {
  '/': ['index.html', kHtml],
  '/index.html': ['index.html', kHtml],
  '/orvale.js': ['orvale.js', 'text/javascript'],
  '/orvale.wasm': ['orvale.wasm', 'application/wasm'],
  '/guide.html': ['guide.html', kHtml],
  '/LICENSE.txt': ['LICENSE.txt', kText],
  '/OFL-1.1.txt': ['OFL-1.1.txt', kText],
};

// The site's file and type for a path, or undefined: the table above, the guide's pictures and
// the recorded flights the page offers.
function siteFile(pathname) {
  if (Object.hasOwn(kFiles, pathname)) return kFiles[pathname];
  if (/^\/guide-[a-z0-9-]+\.png$/.test(pathname)) return [pathname.slice(1), 'image/png'];
  if (/^\/samples\/([a-z0-9-]+\.csv|index\.txt)$/.test(pathname)) return [pathname.slice(1), kText];
  return undefined;
}

export function serve(siteDir, port = 0, host = '127.0.0.1') {
  const server = http.createServer((request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    let pathname;
    try {
      pathname = new URL(request.url, 'http://localhost').pathname;
    } catch {
      pathname = '';
    }
    if (pathname === '/live') {
      response.writeHead(426, { Upgrade: 'websocket', Connection: 'Upgrade' }).end();
      return;
    }
    const entry = siteFile(pathname);
    if (!entry) {
      response.writeHead(404).end();
      return;
    }
    fs.readFile(path.join(siteDir, entry[0]), (error, data) => {
      if (error) {
        response.writeHead(error.code === 'ENOENT' ? 404 : 500).end();
        return;
      }
      response.writeHead(200, { 'Content-Type': entry[1], 'Content-Length': data.length, 'Cache-Control': 'no-store' });
      response.end(request.method === 'HEAD' ? undefined : data);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

// The addresses a person types: for a wildcard host, this machine's own network addresses.
function addresses(host, port) {
  const wildcard = host === '0.0.0.0' || host === '::';
  const hosts = wildcard
    ? Object.values(os.networkInterfaces()).flat().filter((a) => a.family === 'IPv4').map((a) => a.address)
    : [host];
  return hosts.map((h) => `http://${h.includes(':') ? `[${h}]` : h}:${port}/`);
}

if (import.meta.url === `file://${process.argv[1]}`) {
  // One line whatever the input: control characters escaped.
  const fail = (message) => {
    const line = message.replace(/[^\x20-\x7e]/g, (c) => `\\x${c.charCodeAt(0).toString(16).padStart(2, '0')}`);
    console.error(`web_serve: ${line}`);
    process.exit(1);
  };
  const { source, rest, error } = parseSourceOptions(process.argv.slice(2));
  if (error) fail(error);
  let parsed;
  try {
    parsed = parseArgs({ args: rest, allowPositionals: true,
                         options: { host: { type: 'string', default: '127.0.0.1' }, port: { type: 'string', default: '0' } } });
  } catch (error) {
    fail(error.message.replace(/\.?\s+(Did you|To specify)[\s\S]*$/, ''));  // without the hints that follow
  }
  const siteDir = parsed.positionals[0];
  if (parsed.positionals.length > 1) fail(`unexpected argument '${parsed.positionals[1]}'`);
  const { host, port } = parsed.values;
  if (!siteDir || !fs.existsSync(path.join(siteDir, 'orvale.wasm'))) fail(`no site in '${siteDir ?? ''}' (run make web first)`);
  if (!/^\d{1,5}$/.test(port) || Number(port) > 65535) fail(`port '${port}' is not a number from 0 to 65535`);
  let server;
  try {
    server = await serve(siteDir, Number(port), host);
  } catch (error) {
    fail(`cannot listen on ${host} port ${port}: ${error.code ?? error.message}`);
  }
  let live;
  try {
    live = await openLive(server, source, { ...(await loadWebSocket()), log: (line) => console.log(line) });
  } catch (error) {
    fail(error.message);
  }
  for (const address of addresses(host, server.address().port)) console.log(`orvale in the browser: ${address}`);
  if (live.describe) {
    for (const address of addresses(host, server.address().port)) console.log(`live flight: ${address}?live`);
    console.log(`live: ${live.describe}, relayed to every page that follows`);
  }
  // A person ends the server with Ctrl+C: what was relayed and dropped.
  const stop = () => {
    const { received, dropped } = live.counts();
    if (live.describe) console.log(`live: ${received} datagrams received, ${dropped} dropped for pages that read too slowly`);
    live.close();
    process.exit(0);
  };
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}
