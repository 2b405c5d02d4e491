// The browser build's cost with the clock running, beside the native program's in the same run:
//   node tools/web_perf.mjs --site build-web --program build/orvale --modules DIR [--seconds N] [--scale N]
// The page: main-thread busy time per second from Chromium's own metrics (TaskDuration of
// the Performance domain), headless. The program: CPU time per second from /proc under a
// private Xvfb. Both after pressing Start; also the site's size.
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';

import { launchChromium } from '../tests/web/browser.mjs';
import { serve } from './web_serve.mjs';

const { values: options } = parseArgs({
  options: {
    site: { type: 'string' }, program: { type: 'string' }, modules: { type: 'string' },
    seconds: { type: 'string', default: '10' }, scale: { type: 'string', default: '1' },
  },
});
const seconds = Number(options.seconds);
const scale = Number(options.scale);  // device pixels per CSS pixel; the program gets --scale
const kStartButton = { x: 260, y: 400 };
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function pageBusy() {
  const server = await serve(options.site);
  const browser = await launchChromium(options.modules);
  const page = await browser.newPage({ viewport: { width: 800, height: 900 }, deviceScaleFactor: scale });
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => document.documentElement.dataset.orvale === 'presented');
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const metrics = async () => {
    const { metrics: list } = await cdp.send('Performance.getMetrics');
    return Object.fromEntries(list.map((m) => [m.name, m.value]));
  };
  const busyOver = async (s) => {
    const a = await metrics();
    await sleep(s * 1000);
    const b = await metrics();
    const elapsed = b.Timestamp - a.Timestamp;
    return { task: (b.TaskDuration - a.TaskDuration) / elapsed, script: (b.ScriptDuration - a.ScriptDuration) / elapsed };
  };
  const idle = await busyOver(Math.min(seconds, 3));
  const box = await page.locator('canvas').boundingBox();
  await page.mouse.click(box.x + kStartButton.x, box.y + kStartButton.y);
  await sleep(1000);
  const running = await busyOver(seconds);
  await browser.close();
  server.close();
  return { idle, running };
}

function cpuSeconds(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100;  // utime + stime, in clock ticks of 10 ms
}

async function startXvfb() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1024x900x24', '-nolisten', 'tcp'],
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

const siteFiles = ['index.html', 'orvale.js', 'orvale.wasm'];
const sizes = siteFiles.map((f) => fs.statSync(path.join(options.site, f)).size);
const page = await pageBusy();
const native = await programCpu();
const percent = (x) => (100 * x).toFixed(2) + ' %';
console.log(`scale ${scale}, ${seconds} s a measurement`);
console.log(`site: ${siteFiles.map((f, i) => `${f} ${sizes[i]} B`).join(', ')}; ` +
            `total ${sizes.reduce((a, b) => a + b, 0)} B`);
console.log(`page main thread busy, clock stopped: ${percent(page.idle.task)} (script ${percent(page.idle.script)})`);
console.log(`page main thread busy, clock running: ${percent(page.running.task)} (script ${percent(page.running.script)})`);
console.log(`native program CPU, clock stopped: ${percent(native.idle)}; running: ${percent(native.running)}`);
