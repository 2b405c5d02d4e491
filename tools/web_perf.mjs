// The browser build's cost with the clock running, beside the native program's in the same run:
//   node tools/web_perf.mjs --site build-web [--site OTHER...] --program build/orvale --modules DIR
//                           [--seconds N] [--scale N] [--rounds N] [--trace FILE]
// The page: CPU time per second of every process of headless Chromium (browser, renderer, GPU
// and the rest, from /proc), and the main thread's busy time from Chromium's own metrics
// (TaskDuration of the Performance domain). The program: CPU time per second from /proc under a
// private Xvfb. Each after pressing Start; the sites and the program take turns round after
// round, and the medians are printed; also the sites' sizes. --trace records Chromium's own
// tracing for 3 s of the first site's first round running into FILE and prints where the time
// of every thread went (the events of most total duration, by thread and name).
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';

import { launchChromium } from '../tests/web/browser.mjs';
import { serve } from './web_serve.mjs';

const { values: options } = parseArgs({
  options: {
    site: { type: 'string', multiple: true }, program: { type: 'string' }, modules: { type: 'string' },
    seconds: { type: 'string', default: '10' }, scale: { type: 'string', default: '1' },
    rounds: { type: 'string', default: '3' }, trace: { type: 'string' },
  },
});
const seconds = Number(options.seconds);
const scale = Number(options.scale);  // device pixels per CSS pixel; the program gets --scale
const rounds = Number(options.rounds);
const kStartButton = { x: 260, y: 400 };
const kClockTicks = 100;  // of /proc's CPU times per second
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// utime + stime of a process in seconds, or undefined once it has gone.
function cpuSeconds(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(') ') + 2).split(' ');
    return (Number(fields[11]) + Number(fields[12])) / kClockTicks;
  } catch {
    return undefined;
  }
}

// Every process below `root` by kind (Chromium's --type; the browser process has none), with
// its CPU seconds so far.
function processTree(root) {
  const parents = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(') ') + 2).split(' ')[1]));
    } catch {}
  }
  const below = (pid) => {
    for (let p = parents.get(pid); p !== undefined && p > 1; p = parents.get(p)) if (p === root) return true;
    return false;
  };
  const tree = new Map();
  for (const pid of parents.keys()) {
    if (!below(pid)) continue;
    let kind = 'browser';
    try {
      const type = /--type=([a-z-]+)/.exec(fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8'));
      if (type) kind = type[1] === 'gpu-process' ? 'gpu' : type[1];
    } catch {
      continue;
    }
    const cpu = cpuSeconds(pid);
    if (cpu !== undefined) tree.set(pid, { kind, cpu });
  }
  return tree;
}

// CPU per second of each kind of process below `root` over `s` seconds; a process that started
// meanwhile counts from zero.
async function treeCpuOver(root, s) {
  const before = processTree(root);
  await sleep(s * 1000);
  const after = processTree(root);
  const perKind = { total: 0 };
  for (const [pid, { kind, cpu }] of after) {
    const used = (cpu - (before.get(pid)?.cpu ?? 0)) / s;
    perKind[kind] = (perKind[kind] ?? 0) + used;
    perKind.total += used;
  }
  return perKind;
}

let traced = false;

// Where the threads' time went in a trace: each thread's total, and the events of most self
// time (their own, less the events nested in them), in milliseconds a second.
function summariseTrace(file) {
  const { traceEvents: events } = JSON.parse(fs.readFileSync(file, 'utf8'));
  const names = new Map();
  for (const e of events) {
    if (e.ph === 'M' && e.name === 'thread_name') names.set(`${e.pid}/${e.tid}`, e.args.name);
    if (e.ph === 'M' && e.name === 'process_name') names.set(`${e.pid}`, e.args.name);
  }
  const timed = events.filter((e) => e.ph === 'X' && e.dur !== undefined).sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const span = (Math.max(...timed.map((e) => e.ts + e.dur)) - Math.min(...timed.map((e) => e.ts))) / 1e6;
  const stacks = new Map(), threads = new Map();
  for (const e of timed) {
    const key = `${e.pid}/${e.tid}`;
    const stack = stacks.get(key) ?? [];
    stacks.set(key, stack);
    while (stack.length && stack.at(-1).ts + stack.at(-1).dur <= e.ts) stack.pop();
    const own = threads.get(key) ?? { total: 0, self: new Map() };
    threads.set(key, own);
    if (stack.length) own.self.set(stack.at(-1).name, (own.self.get(stack.at(-1).name) ?? 0) - e.dur / 1000);
    else own.total += e.dur / 1000;
    own.self.set(e.name, (own.self.get(e.name) ?? 0) + e.dur / 1000);
    stack.push(e);
  }
  console.log(`trace ${file}: ${span.toFixed(1)} s; busy threads, ms a second, and their events of most self time:`);
  for (const [key, t] of [...threads].sort((a, b) => b[1].total - a[1].total).slice(0, 6)) {
    const top = [...t.self].sort((a, b) => b[1] - a[1]).slice(0, 5).map(([n, ms]) => `${n} ${(ms / span).toFixed(1)}`);
    console.log(`  ${names.get(key.split('/')[0]) ?? key.split('/')[0]} / ${names.get(key) ?? key}: ` +
                `${(t.total / span).toFixed(1)} (${top.join(', ')})`);
  }
}

async function pageCost(site) {
  const server = await serve(site);
  const browser = await launchChromium(options.modules);
  try {
    const page = await browser.newPage({ viewport: { width: 800, height: 900 }, deviceScaleFactor: scale });
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => document.documentElement.dataset.orvale === 'presented');
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable');
    const metrics = async () => {
      const { metrics: list } = await cdp.send('Performance.getMetrics');
      return Object.fromEntries(list.map((m) => [m.name, m.value]));
    };
    const costOver = async (s) => {
      const a = await metrics();
      const processes = await treeCpuOver(process.pid, s);
      const b = await metrics();
      return { ...processes, main: (b.TaskDuration - a.TaskDuration) / (b.Timestamp - a.Timestamp) };
    };
    await sleep(2000);  // the module's optimizing compiler finishes in the background
    const idle = await costOver(Math.min(seconds, 3));
    const box = await page.locator('canvas').boundingBox();
    await page.mouse.click(box.x + kStartButton.x + 0.5, box.y + kStartButton.y + 0.5);
    await sleep(1000);
    const running = await costOver(seconds);
    if (options.trace && !traced) {
      traced = true;
      await browser.startTracing(page, { path: options.trace, screenshots: false,
        categories: ['toplevel', 'blink', 'cc', 'gpu', 'viz', 'v8', 'disabled-by-default-devtools.timeline'] });
      await sleep(3000);
      await browser.stopTracing();
    }
    return { idle, running };
  } finally {
    await browser.close();
    server.close();
  }
}

async function startXvfb() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1024x900x24', '-nolisten', 'tcp', '-noreset'],
                     { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const display = await new Promise((resolve, reject) => {
    let text = '';
    xvfb.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve(':' + text.trim());
    });
    xvfb.on('exit', () => reject(new Error('Xvfb did not start')));
  });
  return { xvfb, display };
}

async function programCpu() {
  const { xvfb, display } = await startXvfb();
  const env = { ...process.env, DISPLAY: display };
  const program = spawn(options.program, ['--scale', String(scale)], { env, stdio: 'ignore' });
  try {
    const window = execFileSync('xdotool', ['search', '--sync', '--name', 'Quorlan'], { env, timeout: 10000 })
      .toString().trim().split('\n')[0];
    await sleep(300);
    const idle0 = cpuSeconds(program.pid);
    await sleep(Math.min(seconds, 3) * 1000);
    const idle = (cpuSeconds(program.pid) - idle0) / Math.min(seconds, 3);
    execFileSync('xdotool', ['mousemove', '--window', window, String(kStartButton.x * scale), String(kStartButton.y * scale),
                             'click', '1'], { env });
    await sleep(1000);
    const c0 = cpuSeconds(program.pid);
    await sleep(seconds * 1000);
    return { idle, running: (cpuSeconds(program.pid) - c0) / seconds };
  } finally {
    program.kill();
    xvfb.kill();
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const percent = (x) => (100 * x).toFixed(1) + ' %';

const sites = options.site ?? ['build-web'];
const siteFiles = ['index.html', 'orvale.js', 'orvale.wasm'];
const results = sites.map(() => []), native = [];
for (let round = 0; round < rounds; ++round) {
  for (let i = 0; i < sites.length; ++i) results[i].push(await pageCost(sites[i]));
  native.push(await programCpu());
}

console.log(`scale ${scale}, ${seconds} s a measurement, medians of ${rounds} rounds (the sites and the program in turn)`);
const kinds = ['total', 'browser', 'renderer', 'gpu', 'utility', 'zygote'];
for (let i = 0; i < sites.length; ++i) {
  const sizes = siteFiles.map((f) => fs.statSync(path.join(sites[i], f)).size);
  console.log(`${sites[i]}: ${siteFiles.map((f, j) => `${f} ${sizes[j]} B`).join(', ')}`);
  for (const state of ['idle', 'running']) {
    const of = (key) => median(results[i].map((r) => r[state][key] ?? 0));
    const parts = kinds.slice(1).filter((k) => results[i].some((r) => r[state][k] > 0)).map((k) => `${k} ${percent(of(k))}`);
    console.log(`  clock ${state === 'idle' ? 'stopped' : 'running'}: Chromium ${percent(of('total'))} ` +
                `(${parts.join(', ')}); main thread busy ${percent(of('main'))}` +
                `; rounds ${results[i].map((r) => percent(r[state].total)).join(' ')}`);
  }
}
console.log(`native program CPU, clock stopped: ${percent(median(native.map((n) => n.idle)))}; ` +
            `running: ${percent(median(native.map((n) => n.running)))}; rounds ${native.map((n) => percent(n.running)).join(' ')}`);
if (options.trace) summariseTrace(options.trace);
