// A live flight in the page, as a person follows one: tools/web_serve.mjs started with a source,
// pages opened with ?live in headless Chromium.
//   node live_test.mjs SCENARIO --site DIR --snapshot PROGRAM --modules DIR --out DIR [--flightgear DIR]
//                      [--program ORVALE]
// Scenarios: no_source (a server without one says so), pages (20 pages follow one source, each
// given and judging every datagram as the desktop program does, flagging a quantity on its
// own), xplane (its packets, on
// every address, the instruments' values), flightgear (the real FlightGear, ufo without a flight
// model at fixed values: the canvas equals the snapshot tool's picture of those values, the
// flags show after FlightGear stops and after the server stops, and clear when either comes
// back). --flightgear is the folder flightgear_warm.sh prepared.
import { execFileSync, spawn } from 'node:child_process';
import dgram from 'node:dgram';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

import { launchChromium } from './browser.mjs';
import { decodePng } from './png.mjs';

const { positionals, values: options } = parseArgs({
  allowPositionals: true,
  options: { site: { type: 'string' }, snapshot: { type: 'string' }, modules: { type: 'string' },
             out: { type: 'string' }, flightgear: { type: 'string' }, program: { type: 'string' } },
});
const scenario = positionals[0];
const tool = fileURLToPath(new URL('../../tools/web_serve.mjs', import.meta.url));
const flightgearLib = fileURLToPath(new URL('../sources/flightgear_lib.sh', import.meta.url));

// The flags show a second after the last datagram; beyond that, what a loaded machine (the
// sanitizer half of the tests beside this one) may add before the page's tick sees it.
const kLossMs = 1000;
const kSlackMs = 2000;

const processes = [];
let browser = null;

function fail(message) {
  throw new Error(message);
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function until(what, done, ms) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await done();
    if (value) return value;
    if (Date.now() > end) fail(`timed out after ${ms / 1000} s waiting for ${what}`);
    await sleep(100);
  }
}

function freeUdpPort() {
  const socket = dgram.createSocket('udp4');
  return new Promise((resolve) => socket.bind(0, '127.0.0.1', () => {
    const { port } = socket.address();
    socket.close(() => resolve(port));
  }));
}

// The server as a person starts it (make web-serve WEB_SOURCE=...); resolves to it and its port.
async function startServer(args, port = 0) {
  const server = spawn(process.execPath, [tool, options.site, '--port', String(port), ...args],
                       { stdio: ['ignore', 'pipe', 'inherit'] });
  processes.push(server);
  server.output = '';
  server.stdout.on('data', (chunk) => { server.output += chunk; });
  const exited = new Promise((resolve) => server.once('exit', resolve));
  server.stop = async () => { server.kill('SIGTERM'); await exited; };
  const address = await until('the server to print its address', () => {
    if (server.exitCode !== null) fail(`the server ended: ${server.output}`);
    return /^orvale in the browser: http:\/\/127\.0\.0\.1:(\d+)\/$/m.exec(server.output);
  }, 10000);
  return { server, port: Number(address[1]) };
}

// A page that keeps the page's own flag events and the time of the last datagram it got.
async function openLivePage(port) {
  browser ??= await launchChromium(options.modules);
  const page = await browser.newPage({ viewport: { width: 800, height: 1000 } });
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.addInitScript(() => {
    window.flagEvents = [];
    document.addEventListener('orvale-flags', (e) => window.flagEvents.push(e.detail));
    const Native = window.WebSocket;
    window.WebSocket = function(url) {
      const socket = new Native(url);
      socket.addEventListener('message', (e) => { if (typeof e.data !== 'string') window.lastDatagramAt = Date.now(); });
      return socket;
    };
  });
  await page.goto(`http://127.0.0.1:${port}/?live`);
  await page.waitForFunction(() => document.documentElement.dataset.orvale === 'presented', null, { timeout: 15000 });
  return { page, errors };
}

const status = (page) => page.evaluate(() => document.getElementById('orvale-source').textContent);
const lastFlags = (page) => page.evaluate(() => window.flagEvents[window.flagEvents.length - 1] ?? null);

// The page's next flag event saying `lost` after the given time (Date.now() of this machine).
async function flagEvent(page, lost, after, ms) {
  return until(`the page's flags to ${lost ? 'show' : 'clear'}`, () => page.evaluate(([lost, after]) =>
    window.flagEvents.find((e) => e.lost === lost && e.at >= after) ?? null, [lost, after]), ms);
}

async function canvasPicture(page) {
  const url = await page.evaluate(() => document.querySelector('canvas').toDataURL('image/png'));
  const png = Buffer.from(url.slice(url.indexOf(',') + 1), 'base64');
  return { ...decodePng(png), png };
}

function differences(a, b) {
  if (a.width !== b.width || a.height !== b.height) return Infinity;
  let count = 0;
  for (let i = 0; i < a.rgba.length; i += 4) if (a.rgba.readUInt32LE(i) !== b.rgba.readUInt32LE(i)) ++count;
  return count;
}

async function waitForPicture(page, expected, what, ms) {
  let last = null;
  try {
    await until(what, async () => {
      last = await canvasPicture(page);
      return differences(last, expected) === 0;
    }, ms);
  } catch (error) {
    if (last) fs.writeFileSync(path.join(options.out, 'canvas-last.png'), last.png);
    fail(`${error.message}: the canvas differs from the snapshot in ${differences(last, expected)} pixels (canvas-last.png)`);
  }
}

function snapshotOfValues(values) {
  const file = path.join(options.out, 'expected.png');
  execFileSync(options.snapshot, ['--preset', 'none', '--values', values, '--out', file]);
  return decodePng(fs.readFileSync(file));
}

const scenarios = {
  // ?live on a server without a source says so, and the flags stand.
  async no_source() {
    const { server, port } = await startServer([]);
    const { page, errors } = await openLivePage(port);
    await until('the page to say the server has no source', async () => /has no live source/.test(await status(page)), 10000);
    if (!/make web-serve WEB_SOURCE="--flightgear=5500"/.test(await status(page))) fail(`the page says '${await status(page)}'`);
    if ((await lastFlags(page))?.lost !== true) fail('the flags do not show on a page without a source');
    await server.stop();
    return errors;
  },

  // Twenty pages follow one source: each is given every datagram, and each page's program
  // drops the same malformed lines and datagrams as the desktop program given the same.
  async pages() {
    const udpPort = await freeUdpPort();
    const { port } = await startServer([`--flightgear=${udpPort}`]);
    const desktop = await startDesktop();
    const views = [];
    for (let i = 0; i < 20; ++i) views.push(await openLivePage(port));
    const received = () => Promise.all(views.map((v) => v.page.evaluate(() => Module._orvale_live_received())));
    await until('every page to be told the source', async () => {
      const texts = await Promise.all(views.map((v) => status(v.page)));
      return texts.every((t) => t.includes(`FlightGear data received by the server at 127.0.0.1:${port} on 127.0.0.1:${udpPort}`));
    }, 10000);
    // [datagram, malformed lines in it]
    const kDatagrams = [
      ['1.00,120,5000,-500,0,0,0\n', 0],
      ['garbage\n', 1],
      ['1.10,121,5001,-500,0,0,0\nnot,a,line\n', 1],
      ['# a comment\n', 0],
      ['x'.repeat(3000), 1],
      ['0,0,0,0,0,0,0', 0],
      ['1.20,122,5002,-500,0,0,0,1e9\n', 1],
    ];
    const socket = dgram.createSocket('udp4');
    const sendBoth = (d) => Promise.all([udpPort, desktop.port].map((to) =>
      new Promise((resolve) => socket.send(d, to, '127.0.0.1', resolve))));
    const kRounds = 30;
    for (let round = 0; round < kRounds; ++round) {
      for (const [d] of kDatagrams) await sendBoth(Buffer.from(d));
      await sleep(20);
    }
    // Then two seconds of lines whose airspeed alone is garbled: each page flags the airspeed
    // alone, and counts each line as malformed.
    const kGarbled = 40;
    for (let i = 0; i < kGarbled; ++i) {
      await sendBoth(Buffer.from(`${2 + i * 0.05},12x,5000,-500,0,0,0\n`));
      await sleep(50);
    }
    socket.close();
    const total = kRounds * kDatagrams.length + kGarbled;
    const malformed = kRounds * kDatagrams.reduce((n, [, m]) => n + m, 0) + kGarbled;
    await until('every page to flag the airspeed alone', async () => {
      const flags = await Promise.all(views.map((v) => lastFlags(v.page)));
      return flags.every((f) => f && f.airspeed && !f.altitude && !f.verticalSpeed);
    }, 10000);
    await until(`every page to be given all ${total} datagrams`, async () => (await received()).every((n) => n === total), 20000);
    await sleep(200);  // a tick or two: every page's program has parsed what it was given
    const counts = await Promise.all(views.map((v) => v.page.evaluate(() => Module._orvale_live_malformed())));
    if (!counts.every((n) => n === malformed)) fail(`the pages dropped ${counts.join(', ')} as malformed, not ${malformed} each`);
    if (!(await received()).every((n) => n === total)) fail(`the pages were given ${await received()} datagrams, not ${total}`);
    const desktopCount = await desktop.malformed();
    if (desktopCount !== malformed) fail(`the desktop program dropped ${desktopCount} as malformed, the pages ${malformed}`);
    return views.flatMap((v) => v.errors);
  },

  // X-Plane's packets, received on every address, with the instruments' values: the page shows
  // the indicated altitude of the packets, not the flight model's.
  async xplane() {
    const udpPort = await freeUdpPort();
    const { port } = await startServer(['--xplane=' + udpPort, '--listen', '0.0.0.0', '--instruments']);
    const { page, errors } = await openLivePage(port);
    const source = `X-Plane data received by the server at 127.0.0.1:${port} on 0.0.0.0:${udpPort} (the aircraft's instruments)`;
    await until('the page to say which source it follows', async () => (await status(page)).includes(source), 10000);
    const record = (group, values) => {
      const b = Buffer.alloc(36);
      b.writeInt32LE(group, 0);
      values.forEach((v, i) => b.writeFloatLE(v, 4 + 4 * i));
      return b;
    };
    const socket = dgram.createSocket('udp4');
    for (let i = 1; i <= 30; ++i) {
      const packet = Buffer.concat([Buffer.from('DATA*'), record(1, [0, i * 0.05, 0, 0, 0, 0, 0, 0]),
                                    record(3, [150, 0, 0, 0, 0, 0, 0, 0]), record(4, [0, 0, -700, 0, 0, 0, 0, 0]),
                                    record(20, [0, 0, 9000, 0, 0, 8990, 0, 0])]);
      await new Promise((resolve) => socket.send(packet, udpPort, '127.0.0.1', resolve));
      await sleep(20);
    }
    socket.close();
    const shown = await until('the page to show the packets', () => page.evaluate(() =>
      (Module._orvale_airspeed() === 150 ? { altitude: Module._orvale_live_altitude() } : null)), 10000);
    if (!(await page.title()).endsWith(`X-Plane, 0.0.0.0:${udpPort}`)) fail(`the title is '${await page.title()}'`);
    if ((await lastFlags(page))?.lost !== false) fail('the flags still show while X-Plane sends');
    if (shown.altitude !== 8990) fail(`the page shows ${shown.altitude} ft, not the indicated 8990`);
    return errors;
  },

  async flightgear() {
    const fgDir = options.flightgear;
    if (!fgDir || !fs.existsSync(path.join(fgDir, 'root', 'Protocol'))) fail(`no FG_ROOT in '${fgDir}' (the warm-up fixture builds it)`);
    const expected = snapshotOfValues('120,5000,-500,0');
    const udpPort = await freeUdpPort();
    let { server, port } = await startServer([`--flightgear=${udpPort}`]);
    const { page, errors } = await openLivePage(port);
    const source = `FlightGear data received by the server at 127.0.0.1:${port} on 127.0.0.1:${udpPort}`;
    await until('the page to say which source it follows', async () => (await status(page)).includes(source), 10000);
    if (!(await page.title()).endsWith(`FlightGear, 127.0.0.1:${udpPort}`)) fail(`the title is '${await page.title()}'`);
    if ((await lastFlags(page))?.lost !== true) fail('the flags do not show before the first datagram');

    const display = await startXvfb();
    const log = fs.openSync(path.join(options.out, 'fgfs.log'), 'a');
    const startFlightGear = () => {
      const fg = spawn('bash', ['-c', '. "$0"; exec_fgfs "$@"', flightgearLib, path.join(fgDir, 'root'), path.join(fgDir, 'home'),
                                '--aircraft=ufo', '--fdm=null', '--airport=KSFO', '--in-air', '--altitude=5000', '--vc=120',
                                '--roc=-500', `--generic=socket,out,10,127.0.0.1,${udpPort},udp,orvale`],
                       { detached: true, stdio: ['ignore', log, log],
                         env: { ...process.env, DISPLAY: display } });
      processes.push(fg);
      const exited = new Promise((resolve) => fg.once('exit', resolve));
      fg.stop = async () => { process.kill(-fg.pid, 'SIGTERM'); await exited; };
      return fg;
    };
    let fg = startFlightGear();
    await waitForPicture(page, expected, 'the canvas to show 120 kt, 5000 ft, -500 ft/min from FlightGear', 120000);
    console.log('ok: the canvas equals the snapshot of the values FlightGear flies');

    let since = Date.now();
    await fg.stop();
    const stopped = await flagEvent(page, true, since, kLossMs + kSlackMs + 5000);
    const last = await page.evaluate(() => window.lastDatagramAt);
    const silence = stopped.at - last;
    console.log(`FlightGear stopped: the flags show ${silence} ms after its last datagram`);
    if (!(silence > kLossMs && silence <= kLossMs + kSlackMs)) fail(`the flags showed ${silence} ms after the last datagram`);

    since = Date.now();
    fg = startFlightGear();
    await flagEvent(page, false, since, 120000);
    await waitForPicture(page, expected, 'the picture again once FlightGear is back', 30000);
    console.log('ok: FlightGear back, the flags cleared');

    since = Date.now();
    await server.stop();
    const lost = await flagEvent(page, true, since, kSlackMs + 5000);
    console.log(`server stopped: the flags show ${lost.at - since} ms later`);
    if (lost.at - since > kSlackMs) fail(`the flags showed ${lost.at - since} ms after the server stopped`);
    await until('the page to say the connection is lost', async () => /no connection to the server/.test(await status(page)), 5000);

    since = Date.now();
    ({ server } = await startServer([`--flightgear=${udpPort}`], port));
    await flagEvent(page, false, since, 15000);
    await waitForPicture(page, expected, 'the picture again once the server is back', 15000);
    await until('the page to say which source it follows again', async () => (await status(page)).includes(source), 5000);
    console.log('ok: the server back, the page reconnected by itself and the flags cleared');
    await fg.stop();
    await server.stop();
    return errors;
  },
};

// The desktop program following FlightGear on a port of its own, under an X server of its own;
// `malformed()` ends it as a person's SIGTERM does and reads the count it says.
async function startDesktop() {
  const display = await startXvfb();
  const port = await freeUdpPort();
  const program = spawn(options.program, [`--flightgear=${port}`], { env: { ...process.env, DISPLAY: display },
                                                                    stdio: ['ignore', 'ignore', 'pipe'] });
  processes.push(program);
  let stderr = '';
  program.stderr.on('data', (chunk) => { stderr += chunk; });
  const exited = new Promise((resolve) => program.once('exit', resolve));
  // It receives once its port is taken.
  await until('the desktop program to receive', () => new Promise((resolve) => {
    if (program.exitCode !== null) fail(`the desktop program ended: ${stderr}`);
    const probe = dgram.createSocket('udp4');
    probe.once('error', () => { probe.close(); resolve(true); });
    probe.bind(port, '127.0.0.1', () => probe.close(() => resolve(false)));
  }), 15000);
  return {
    port,
    malformed: async () => {
      program.kill('SIGTERM');
      await exited;
      const said = /^orvale: (\d+) malformed lines or packets from FlightGear, /m.exec(stderr);
      return said ? Number(said[1]) : 0;
    },
  };
}

// A private X server for fgfs's window; resolves to its display.
function startXvfb() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1024x900x24', '-nolisten', 'tcp', '-noreset'],
                     { stdio: ['ignore', 'ignore', 'ignore', 'pipe'], detached: true });
  processes.push(xvfb);
  return new Promise((resolve, reject) => {
    let text = '';
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (/\n/.test(text)) resolve(`:${text.trim()}`);
    });
    xvfb.once('exit', () => reject(new Error('Xvfb did not start')));
  });
}

async function main() {
  fs.mkdirSync(options.out, { recursive: true });
  const run = scenarios[scenario];
  if (!run) fail(`unknown scenario '${scenario}'`);
  const errors = await run();
  if (errors.length) fail(`the page reported: ${errors.join('; ')}`);
}

const kDeadlineMs = scenario === 'flightgear' ? 280000 : 100000;
const watchdog = setTimeout(() => { console.error(`${scenario}: no result after ${kDeadlineMs / 1000} s`); cleanup(1); }, kDeadlineMs);
async function cleanup(code) {
  clearTimeout(watchdog);
  for (const p of processes) {
    try { process.kill(p.spawnargs[0] === 'bash' || p.spawnargs[0] === 'Xvfb' ? -p.pid : p.pid, 'SIGKILL'); } catch {}
  }
  if (browser) await browser.close().catch(() => {});
  process.exit(code);
}
main().then(() => cleanup(0), (error) => {
  console.error(`${scenario}: ${error.message}`);
  cleanup(1);
});
