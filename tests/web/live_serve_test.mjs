// The live relay of tools/web_serve.mjs as pages and simulators meet it: what it refuses, what
// it ignores, every datagram to each of 20 pages, and a page that stops reading costing a
// bounded queue (its oldest datagrams dropped and counted) rather than the server's memory.
//   node live_serve_test.mjs --site DIR
import { spawn, spawnSync } from 'node:child_process';
import dgram from 'node:dgram';
import fs from 'node:fs';
import net from 'node:net';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

import { loadWebSocket, PageQueue } from '../../tools/web_live.mjs';

const { values: options } = parseArgs({ options: { site: { type: 'string' } } });
const tool = fileURLToPath(new URL('../../tools/web_serve.mjs', import.meta.url));
const { WebSocket } = await loadWebSocket();

function fail(message) {
  console.error(`live serve: ${message}`);
  process.exit(1);
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A page's queue that never hears back from its socket: the newest datagrams wait, the oldest
// go, and neither count nor bytes grow past their bounds.
function pageQueueBounds() {
  const sent = [], done = [];
  const queue = new PageQueue((d, callback) => { sent.push(d); done.push(callback); },
                              { inFlight: 4, inFlightBytes: 1 << 20, queued: 10, queuedBytes: 1000 });
  const datagram = (i, size = 10) => Buffer.alloc(size, i);
  for (let i = 0; i < 100; ++i) queue.push(datagram(i));
  if (sent.length !== 4 || queue.length !== 10 || queue.dropped !== 86) {
    fail(`after 100 datagrams to a stalled page: ${sent.length} sent, ${queue.length} queued, ${queue.dropped} dropped`);
  }
  done.splice(0).forEach((callback) => callback());
  const next = sent.slice(4).map((d) => d[0]);
  if (next.join() !== '90,91,92,93') fail(`once the page reads again it gets ${next}, not the newest 90 to 93`);
  for (let i = 0; i < 5; ++i) queue.push(datagram(200 + i, 400));
  if (queue.bytes > 1000 || queue.length < 1) fail(`${queue.bytes} bytes queued, more than the 1000 allowed`);
}

// A free UDP port on the loopback, as a person would pick one nobody uses.
async function freeUdpPort() {
  const socket = dgram.createSocket('udp4');
  await new Promise((resolve) => socket.bind(0, '127.0.0.1', resolve));
  const { port } = socket.address();
  await new Promise((resolve) => socket.close(resolve));
  return port;
}

// The server as a person starts it; resolves once it printed its address.
function startServer(args) {
  const server = spawn(process.execPath, [tool, options.site, '--port', '0', ...args], { stdio: ['ignore', 'pipe', 'inherit'] });
  server.output = '';
  server.stdout.on('data', (chunk) => { server.output += chunk; });
  process.on('exit', () => server.kill());
  return new Promise((resolve, reject) => {
    server.stdout.on('data', () => {
      const address = /^orvale in the browser: http:\/\/(127\.0\.0\.1:\d+)\/$/m.exec(server.output);
      if (address && (args.length === 0 || /^live: /m.test(server.output))) resolve({ server, host: address[1] });
    });
    server.once('exit', () => reject(new Error(`the server ended, saying '${server.output}'`)));
    setTimeout(() => reject(new Error(`no address printed in 10 s: '${server.output}'`)), 10000);
  }).catch((error) => fail(error.message));
}

// The status line of a raw request (the upgrade's answer when it is refused).
function rawRequest(host, lines) {
  const [hostname, port] = host.split(':');
  return new Promise((resolve) => {
    const socket = net.connect(Number(port), hostname, () => socket.write(`${lines.join('\r\n')}\r\n\r\n`));
    let answer = '';
    socket.on('data', (chunk) => { answer += chunk; });
    socket.on('close', () => resolve(answer.split('\r\n')[0]));
    socket.on('error', () => resolve(answer.split('\r\n')[0]));
    setTimeout(() => socket.destroy(), 3000);
  });
}

function upgrade(host, path, extra = []) {
  return rawRequest(host, [`GET ${path} HTTP/1.1`, `Host: ${host}`, 'Connection: Upgrade', 'Upgrade: websocket',
                           'Sec-WebSocket-Version: 13', 'Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==', ...extra]);
}

async function refusals(host) {
  const cases = [
    ['GET /live, no upgrade', () => rawRequest(host, ['GET /live HTTP/1.1', `Host: ${host}`, 'Connection: close']), /^HTTP\/1\.1 426 /],
    ['POST /live', () => rawRequest(host, ['POST /live HTTP/1.1', `Host: ${host}`, 'Content-Length: 0', 'Connection: close']), /^HTTP\/1\.1 405 /],
    ['upgrade to /', () => upgrade(host, '/'), /^HTTP\/1\.1 404 /],
    ['upgrade to /live/x', () => upgrade(host, '/live/x'), /^HTTP\/1\.1 404 /],
    ['upgrade to /orvale.wasm', () => upgrade(host, '/orvale.wasm'), /^HTTP\/1\.1 404 /],
    ['upgrade from another site', () => upgrade(host, '/live', ['Origin: http://elsewhere.example']), /^HTTP\/1\.1 403 /],
    ['upgrade from this site', () => upgrade(host, '/live', [`Origin: http://${host}`]), /^HTTP\/1\.1 101 /],
    ['upgrade with a query', () => upgrade(host, '/live?x=1'), /^HTTP\/1\.1 101 /],
  ];
  for (const [what, request, expected] of cases) {
    const status = await request();
    if (!expected.test(status)) fail(`${what}: '${status}', not ${expected}`);
  }
}

// A page of the test: its first message, then every datagram in order.
function openPage(host) {
  const ws = new WebSocket(`ws://${host}/live`);
  const page = { ws, hello: null, datagrams: [], closed: null };
  ws.on('message', (data, binary) => {
    if (binary) page.datagrams.push(Buffer.from(data));
    else if (page.hello === null) page.hello = JSON.parse(String(data));
    else fail(`a second text message: '${data}'`);
  });
  ws.on('close', (code) => { page.closed = code; });
  return new Promise((resolve) => ws.once('open', () => resolve(page)));
}

async function until(what, done, ms = 10000) {
  const end = Date.now() + ms;
  while (!done()) {
    if (Date.now() > end) fail(`timed out waiting for ${what}`);
    await sleep(20);
  }
}

// Datagrams numbered from `first`, a few a millisecond (ten times what a simulator sends to
// each of 20 pages), so that no socket's buffer overflows.
async function sendDatagrams(port, count, size, first = 0, batch = 2) {
  const socket = dgram.createSocket('udp4');
  for (let i = 0; i < count; i += batch) {
    await Promise.all(Array.from({ length: Math.min(batch, count - i) }, (_, k) => {
      const d = Buffer.alloc(size, 0x23);
      d.writeUInt32LE(first + i + k, 0);
      return new Promise((resolve) => socket.send(d, port, '127.0.0.1', resolve));
    }));
    await sleep(1);
  }
  socket.close();
}

const residentKb = (pid) => Number(/^VmRSS:\s+(\d+)/m.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);

// Twenty pages get every datagram in order; what pages send is ignored, and a page that sends
// more than a page may is closed without the others noticing.
async function twentyPages(host, udpPort) {
  const pages = await Promise.all(Array.from({ length: 20 }, () => openPage(host)));
  await until('every page to be told the source', () => pages.every((p) => p.hello));
  for (const p of pages) {
    const h = p.hello;
    if (h.protocol !== 'flightgear' || h.address !== `127.0.0.1:${udpPort}` || h.instruments !== true) {
      fail(`the first message says ${JSON.stringify(h)}`);
    }
  }
  // Pages asking the server to send somewhere: a socket there hears nothing.
  const elsewhere = dgram.createSocket('udp4');
  let heard = 0;
  elsewhere.on('message', () => { ++heard; });
  await new Promise((resolve) => elsewhere.bind(0, '127.0.0.1', resolve));
  const there = `127.0.0.1:${elsewhere.address().port}`;
  pages[0].ws.send(JSON.stringify({ protocol: 'flightgear', address: there, forward: there }));
  pages[1].ws.send(Buffer.from(`DATA*${there}`));
  const talker = await openPage(host);
  talker.ws.send(Buffer.alloc(64 << 10));
  const kCount = 2000;
  await sendDatagrams(udpPort, kCount, 64);
  await until('every page to get every datagram', () => pages.every((p) => p.datagrams.length >= kCount));
  await sleep(200);
  pages.forEach((p, n) => {
    if (p.datagrams.length !== kCount) fail(`page ${n} got ${p.datagrams.length} datagrams, not ${kCount}`);
    p.datagrams.forEach((d, i) => {
      if (d.length !== 64 || d.readUInt32LE(0) !== i) fail(`page ${n}: datagram ${i} arrived as number ${d.readUInt32LE(0)}`);
    });
  });
  if (talker.closed !== 1009) fail(`a page sending 64 KiB was not closed as too big (${talker.closed})`);
  elsewhere.close();
  if (heard !== 0) fail(`the server sent ${heard} datagrams where a page asked`);
  return pages;
}

// A page that stops reading while 150 MB pass: the server's memory stays within a bound, and
// the datagrams dropped for it are counted.
async function stalledPage(server, host, udpPort) {
  const stalled = await openPage(host);
  const reader = await openPage(host);
  stalled.ws._socket.pause();
  await sendDatagrams(udpPort, 5000, 1200);
  const before = residentKb(server.pid);
  const kCount = 120000;
  await sendDatagrams(udpPort, kCount, 1200, 0, 10);
  await until('the reading page to get the flood', () => reader.datagrams.length >= kCount / 2, 30000);
  const grown = residentKb(server.pid) - before;
  console.log(`server memory grew by ${grown} KB while ${kCount} datagrams of 1200 bytes passed a stalled page`);
  if (grown > 40 * 1024) fail(`the server grew by ${grown} KB for a page that stopped reading`);
  stalled.ws.terminate();
  await until('the server to say what it dropped', () => /left after \d+ datagrams, \d+ of them dropped because it read too slowly/.test(server.output));
  const dropped = Number(/left after \d+ datagrams, (\d+) of them dropped/.exec(server.output)[1]);
  if (dropped < kCount / 2) fail(`only ${dropped} datagrams were dropped for the stalled page`);
  reader.ws.close();
}

// The source options as the program takes them; a bad one is one line and exit status 1.
function optionRefusals(udpPort) {
  const cases = [
    [['--flightgear=0'], /^web_serve: invalid port '0' \(1\.\.65535\)\n$/],
    [['--xplane=x'], /^web_serve: invalid port 'x' \(1\.\.65535\)\n$/],
    [['--flightgear', '--xplane'], /^web_serve: --flightgear and --xplane exclude each other\n$/],
    [['--listen', '0.0.0.0'], /^web_serve: --listen needs --flightgear or --xplane\n$/],
    [['--instruments'], /^web_serve: --instruments needs --flightgear or --xplane\n$/],
    [['--flightgear', '--listen', 'localhost'], /^web_serve: invalid listen address 'localhost' \(a numeric IPv4 or IPv6 address\)\n$/],
    [['--flightgear', '--listen'], /^web_serve: option '--listen' needs a value\n$/],
    [['--replay', 'x.csv'], /^web_serve: the server relays a live source/],
    [['--flightgear', '5500'], /^web_serve: unexpected argument '5500'\n$/],
    [[`--flightgear=${udpPort}`], new RegExp(`^web_serve: cannot receive on 127\\.0\\.0\\.1:${udpPort}: EADDRINUSE\\n$`)],
  ];
  for (const [args, expected] of cases) {
    const run = spawnSync(process.execPath, [tool, options.site, '--port', '0', ...args], { encoding: 'utf8', timeout: 10000 });
    if (run.status !== 1 || !expected.test(run.stderr)) fail(`${args.join(' ')}: status ${run.status}, stderr '${run.stderr}'`);
  }
}

// A server without a source says so to every page and keeps the connection.
async function withoutSource() {
  const { server, host } = await startServer([]);
  const page = await openPage(host);
  await until('the first message', () => page.hello);
  if (page.hello.protocol !== 'none') fail(`a server without a source says ${JSON.stringify(page.hello)}`);
  page.ws.close();
  server.kill();
}

pageQueueBounds();
const udpPort = await freeUdpPort();
const { server, host } = await startServer([`--flightgear=${udpPort}`, '--instruments']);
await refusals(host);
optionRefusals(udpPort);
await stalledPage(server, host, udpPort);
const pages = await twentyPages(host, udpPort);
pages.forEach((p) => p.ws.close());
await withoutSource();
server.kill('SIGTERM');
await new Promise((resolve) => server.once('exit', resolve));
if (!/^live: \d+ datagrams received, \d+ dropped for pages that read too slowly$/m.test(server.output)) {
  fail(`on SIGTERM the server did not say what it relayed: '${server.output.split('\n').slice(-3).join(' | ')}'`);
}
