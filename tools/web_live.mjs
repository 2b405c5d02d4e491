// The live flight of make web-serve: the simulator's UDP datagrams, received with the
// program's own source options, passed unparsed to every page that asks over a WebSocket at
// /live (the `ws` package, Debian's node-ws). The first message on a connection names the source
// (JSON: protocol, address, instruments); each one after it is one datagram. What a page sends
// is ignored, and nothing is ever sent but to the pages connected. Each page has a bounded
// queue: one that reads too slowly loses its oldest datagrams, counted.
import dgram from 'node:dgram';
import net from 'node:net';

const kLivePath = '/live';
const kMaxPages = 64;
const kMaxPageMessage = 1024;  // what a page may send (and is ignored)
// Per page: datagrams handed to its socket but not yet written out, and those waiting behind.
const kInFlight = 32, kInFlightBytes = 256 << 10;
const kQueued = 1024, kQueuedBytes = 1 << 20;

const kFlightGearPort = 5500, kXPlanePort = 49003;

// The source options as the program takes them (orvale --help): --flightgear[=PORT],
// --xplane[=PORT], --listen ADDRESS, --instruments. Returns { source, rest, error }: source
// null when none is given; rest the arguments that are not source options.
export function parseSourceOptions(args) {
  let source = null, count = 0, listen = null, instruments = false, error = null;
  const rest = [];
  const fail = (text) => { error ??= text; };
  for (let i = 0; i < args.length; ++i) {
    const arg = args[i];
    const live = /^--(flightgear|xplane)(?:=(.*))?$/s.exec(arg);
    if (live) {
      ++count;
      const port = live[2] === undefined ? (live[1] === 'xplane' ? kXPlanePort : kFlightGearPort) : parsePort(live[2]);
      if (port === 0) fail(`invalid port '${live[2]}' (1..65535)`);
      source = { protocol: live[1], port };
    } else if (arg === '--listen' || arg.startsWith('--listen=')) {
      listen = arg === '--listen' ? args[++i] : arg.slice('--listen='.length);
      if (listen === undefined) fail("option '--listen' needs a value");
    } else if (arg === '--instruments') {
      instruments = true;
    } else if (arg === '--replay' || arg.startsWith('--replay=')) {
      fail('the server relays a live source (--flightgear or --xplane); the page replays a recording itself');
    } else {
      rest.push(arg);
    }
  }
  if (count > 1) fail('--flightgear and --xplane exclude each other');
  if (listen !== null && !source) fail('--listen needs --flightgear or --xplane');
  if (instruments && !source) fail('--instruments needs --flightgear or --xplane');
  const host = listen ?? '127.0.0.1';
  if (source && !numericAddress(host)) fail(`invalid listen address '${host}' (a numeric IPv4 or IPv6 address)`);
  if (source) Object.assign(source, { listen: host, instruments });
  return { source: error ? null : source, rest, error };
}

// A UDP port 1..65535, else 0.
function parsePort(text) {
  if (!/^[0-9]+$/.test(text)) return 0;
  const port = Number(text);
  return port >= 1 && port <= 65535 ? port : 0;
}

const bracketless = (host) => (host.startsWith('[') && host.endsWith(']') ? host.slice(1, -1) : host);
const numericAddress = (host) => net.isIPv4(bracketless(host)) || (net.isIPv6(bracketless(host)) && !host.includes('%'));

// The datagrams of one page: handed to its socket while it keeps up, else queued with the
// oldest dropped beyond the bounds. `send(data, done)` writes one message and calls done once
// it is written out.
export class PageQueue {
  constructor(send, { inFlight = kInFlight, inFlightBytes = kInFlightBytes, queued = kQueued, queuedBytes = kQueuedBytes } = {}) {
    Object.assign(this, { send, maxInFlight: inFlight, maxInFlightBytes: inFlightBytes, maxQueued: queued, maxQueuedBytes: queuedBytes });
    this.ring = new Array(queued);
    this.first = 0;
    this.length = 0;
    this.bytes = 0;
    this.inFlight = 0;
    this.inFlightBytes = 0;
    this.dropped = 0;
    this.relayed = 0;
    this.closed = false;
  }

  push(datagram) {
    if (this.closed) return;
    ++this.relayed;
    if (this.length === 0 && this.fits(datagram)) {
      this.write(datagram);
      return;
    }
    if (this.length === this.maxQueued) this.dropOldest();
    this.ring[(this.first + this.length) % this.maxQueued] = datagram;
    ++this.length;
    this.bytes += datagram.length;
    while (this.length > 1 && this.bytes > this.maxQueuedBytes) this.dropOldest();
  }

  fits(datagram) {
    return this.inFlight < this.maxInFlight && (this.inFlight === 0 || this.inFlightBytes + datagram.length <= this.maxInFlightBytes);
  }

  write(datagram) {
    ++this.inFlight;
    this.inFlightBytes += datagram.length;
    this.send(datagram, (error) => {
      --this.inFlight;
      this.inFlightBytes -= datagram.length;
      if (error) this.close();
      while (!this.closed && this.length > 0 && this.fits(this.ring[this.first])) this.write(this.take());
    });
  }

  // The page has gone: what waited for it is let go.
  close() {
    this.closed = true;
    this.ring.fill(undefined);
    this.length = this.bytes = 0;
  }

  take() {
    const datagram = this.ring[this.first];
    this.ring[this.first] = undefined;
    this.first = (this.first + 1) % this.maxQueued;
    --this.length;
    this.bytes -= datagram.length;
    return datagram;
  }

  dropOldest() {
    this.take();
    ++this.dropped;
  }
}

// The same text for a page and for a person: which source, received where.
function describe(source) {
  return `${source.protocol === 'xplane' ? 'X-Plane' : 'FlightGear'} datagrams received on ${source.address}`;
}

function showAddress(address, port) {
  return `${address.includes(':') ? `[${address}]` : address}:${port}`;
}

// Receives on the source's address and port; rejects with a one-line reason.
function openUdp(source) {
  const host = bracketless(source.listen);
  const socket = dgram.createSocket({ type: net.isIPv6(host) ? 'udp6' : 'udp4', ipv6Only: net.isIPv6(host) });
  return new Promise((resolve, reject) => {
    socket.once('error', (error) => {
      socket.close();
      reject(new Error(`cannot receive on ${showAddress(host, source.port)}: ${error.code ?? error.message}`));
    });
    socket.bind({ address: host, port: source.port, exclusive: true }, () => {
      socket.removeAllListeners('error');
      const bound = socket.address();
      resolve({ socket, address: showAddress(bound.address, bound.port) });
    });
  });
}

function refuse(socket, status, text) {
  socket.end(`HTTP/1.1 ${status} ${text}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
}

// The page's origin must be this server (a page of another site cannot follow the flight);
// a client that is no page sends no origin.
function sameOrigin(request) {
  const origin = request.headers.origin;
  if (origin === undefined) return true;
  try {
    return new URL(origin).host === request.headers.host;
  } catch {
    return false;
  }
}

// Serves /live on `server` (a node:http server). Resolves to { close, counts, describe }.
export async function openLive(server, source, { WebSocketServer, log = () => {} }) {
  const udp = source ? await openUdp(source) : null;
  const hello = JSON.stringify(udp ? { protocol: source.protocol, address: udp.address, instruments: source.instruments }
                                   : { protocol: 'none' });
  const named = udp ? describe({ ...source, address: udp.address }) : null;
  const wss = new WebSocketServer({ noServer: true, maxPayload: kMaxPageMessage, perMessageDeflate: false, clientTracking: false });
  const pages = new Map();  // queue -> its WebSocket
  const totals = { received: 0, dropped: 0 };

  server.on('upgrade', (request, socket, head) => {
    socket.on('error', () => socket.destroy());
    let pathname = '';
    try {
      pathname = new URL(request.url, 'http://localhost').pathname;
    } catch {}
    if (pathname !== kLivePath) return refuse(socket, 404, 'Not Found');
    if (!sameOrigin(request)) return refuse(socket, 403, 'Forbidden');
    if (pages.size >= kMaxPages) return refuse(socket, 503, 'Service Unavailable');
    wss.handleUpgrade(request, socket, head, (ws) => follow(ws, request.socket.remoteAddress));
  });

  function follow(ws, who) {
    const page = new PageQueue((data, done) => ws.send(data, { binary: true }, done));
    pages.set(page, ws);
    ws.send(hello);
    ws.on('message', () => {});  // a page has nothing to say
    ws.on('error', () => ws.terminate());
    ws.on('close', () => {
      page.close();
      pages.delete(page);
      totals.dropped += page.dropped;
      const dropped = page.dropped ? `, ${page.dropped} of them dropped because it read too slowly` : '';
      log(`live: a page at ${who} left after ${page.relayed} datagrams${dropped} (${pages.size} follow)`);
    });
    log(`live: a page at ${who} follows (${pages.size} follow)`);
  }

  udp?.socket.on('error', (error) => log(`live: receiving: ${error.code ?? error.message}`));
  udp?.socket.on('message', (datagram) => {
    ++totals.received;
    for (const page of pages.keys()) page.push(datagram);
  });

  return {
    describe: named,
    counts: () => ({ ...totals, pages: pages.size,
                     dropped: totals.dropped + [...pages.keys()].reduce((n, p) => n + p.dropped, 0) }),
    close: () => {
      udp?.socket.close();
      for (const ws of pages.values()) ws.terminate();
      wss.close();
    },
  };
}

// Debian's node-ws, whatever Node.js runs this (one from another vendor does not look there).
export async function loadWebSocket() {
  try {
    return await import('/usr/share/nodejs/ws/wrapper.mjs');
  } catch {
    throw new Error('the ws package is missing (scripts/setup.sh web installs node-ws)');
  }
}
