// The browser build in headless Chromium, used as a person uses it; pictures are compared
// byte for byte with the snapshot tool's.
//   node web_test.mjs SCENARIO --site DIR --snapshot PROGRAM --modules DIR --out DIR
// Scenarios: startup, comparable_<none|reset|stress>_<ticks>, start_stop, scroll_arrow, wheel,
// drag_outside, about_keys, about_drag_close, clock_rate, held_page; a suffix _x<N> runs one on a screen of
// N device pixels per CSS pixel.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';

import { launchChromium } from './browser.mjs';
import { decodePng } from './png.mjs';
import { serve } from '../../tools/web_serve.mjs';

const { positionals, values: options } = parseArgs({
  allowPositionals: true,
  options: { site: { type: 'string' }, snapshot: { type: 'string' }, modules: { type: 'string' }, out: { type: 'string' } },
});
const scenario = positionals[0];

// Where a person would aim, in canvas pixels (the start-up layout).
const kStartButton = { x: 260, y: 400 };
const kAccelerationUpArrow = { x: 326, y: 517 };
const kAccelerationThumb = { x: 326, y: 596 };
const kAccelerationReadout = { left: 270, top: 768, right: 366, bottom: 788 };  // "5. kts/sec"
const kAirspeedTape = { left: 40, top: 10, right: 110, bottom: 376 };
const kCaptionColour = [0, 84, 153];  // the host's title bar of a dialog
const kWaitMs = 3000;

function fail(message) {
  throw new Error(message);
}

let deviceScale = 1;

async function openPage(query = '') {
  if (!fs.existsSync(path.join(options.site, 'orvale.wasm'))) fail(`no browser build in ${options.site} (make web)`);
  const server = await serve(options.site);
  const browser = await launchChromium(options.modules);
  const page = await browser.newPage({ viewport: { width: 800, height: 900 }, deviceScaleFactor: deviceScale });
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(`http://127.0.0.1:${server.address().port}/${query}`);
  try {
    await page.waitForFunction(() => document.documentElement.dataset.orvale === 'presented', null, { timeout: 15000 });
  } catch {
    fail(`the page never presented a picture ${errors.join('; ')}`);
  }
  const box = await page.locator('canvas').boundingBox();
  // `at` and `click` take the program's pixels, which are CSS pixels whatever the screen's density.
  const at = (p) => ({ x: box.x + p.x + 0.5, y: box.y + p.y + 0.5 });
  return {
    page,
    errors,
    at,
    click: (p) => page.mouse.click(at(p).x, at(p).y),
    close: async () => { await browser.close(); server.close(); },
  };
}

async function canvasPng(page) {
  const url = await page.evaluate(() => document.querySelector('canvas').toDataURL('image/png'));
  return Buffer.from(url.slice(url.indexOf(',') + 1), 'base64');
}

async function canvasPicture(page) {
  const png = await canvasPng(page);
  return { ...decodePng(png), png };
}

function snapshotPicture(preset, ticks) {
  const file = path.join(options.out, `snapshot-${preset}-${ticks}-x${deviceScale}.png`);
  execFileSync(options.snapshot, ['--preset', preset, '--ticks', String(ticks), '--scale', String(deviceScale),
                                  '--out', file]);
  return decodePng(fs.readFileSync(file));
}

function differences(a, b) {
  if (a.width !== b.width || a.height !== b.height) return { count: Infinity, first: 'size' };
  let count = 0, first = null;
  for (let i = 0; i < a.rgba.length; i += 4) {
    if (a.rgba.readUInt32LE(i) !== b.rgba.readUInt32LE(i)) {
      if (!first) first = `(${(i / 4) % a.width}, ${Math.floor(i / 4 / a.width)})`;
      ++count;
    }
  }
  return { count, first };
}

function expectSame(actual, expected, what) {
  const d = differences(actual, expected);
  if (d.count === 0) return;
  const file = path.join(options.out, `canvas-${what}.png`);
  fs.writeFileSync(file, actual.png);
  fail(`${what}: ${actual.width}x${actual.height} canvas differs from the snapshot ` +
       `${expected.width}x${expected.height} in ${d.count} pixels, first at ${d.first}; canvas in ${file}`);
}

// The pixels of a rectangle given in the program's pixels.
function region(picture, r) {
  const rows = [], s = deviceScale;
  for (let y = r.top * s; y < r.bottom * s; ++y) {
    rows.push(picture.rgba.subarray((y * picture.width + r.left * s) * 4, (y * picture.width + r.right * s) * 4));
  }
  return Buffer.concat(rows);
}

// The bounding box of the pixels of one colour, in the program's pixels, or null.
function colourBounds(picture, colour) {
  const box = deviceColourBounds(picture, colour);
  const s = deviceScale;
  return box && { left: box.left / s, top: box.top / s, right: box.right / s, bottom: box.bottom / s };
}

function deviceColourBounds(picture, [r, g, b]) {
  let box = null;
  for (let y = 0; y < picture.height; ++y) {
    for (let x = 0; x < picture.width; ++x) {
      const i = (y * picture.width + x) * 4;
      if (picture.rgba[i] !== r || picture.rgba[i + 1] !== g || picture.rgba[i + 2] !== b) continue;
      if (!box) box = { left: x, top: y, right: x + 1, bottom: y + 1 };
      box.left = Math.min(box.left, x);
      box.right = Math.max(box.right, x + 1);
      box.bottom = y + 1;
    }
  }
  return box;
}

// Polls the canvas until `done` holds for it; returns that picture.
async function waitForCanvas(page, done, what) {
  const end = Date.now() + kWaitMs;
  for (;;) {
    const picture = await canvasPicture(page);
    if (done(picture)) return picture;
    if (Date.now() > end) fail(`timed out waiting for ${what}`);
    await page.waitForTimeout(50);
  }
}

async function pressAltQuestionMark(page) {
  await page.keyboard.down('Alt');
  await page.keyboard.down('Shift');
  await page.keyboard.press('Slash');
  await page.keyboard.up('Shift');
  await page.keyboard.up('Alt');
}

// Does what a person does to the acceleration bar, then waits for its readout to change.
async function expectReadoutChange(view, act, what) {
  const before = region(await canvasPicture(view.page), kAccelerationReadout);
  await act(view.page);
  await waitForCanvas(view.page, (p) => !region(p, kAccelerationReadout).equals(before),
                      `the acceleration readout to ${what}`);
}

// The airspeed, the acceleration and the page's time; airspeed gained over acceleration x 20 ms
// is the ticks the clock ran between two samples.
const flightSample = (page) =>
  page.evaluate(() => ({ airspeed: Module._orvale_airspeed(), acceleration: Module._orvale_acceleration(),
                         ms: performance.now() }));
const ticksBetween = (a, b) => (b.airspeed - a.airspeed) / (a.acceleration * 0.02);

async function openAbout(view, startup) {
  await pressAltQuestionMark(view.page);
  const picture = await waitForCanvas(view.page, (p) => colourBounds(p, kCaptionColour) !== null,
                                      'the About box after Alt+?');
  if (differences(picture, startup).count === 0) fail('Alt+? left the picture unchanged');
  return colourBounds(picture, kCaptionColour);
}

const scenarios = {
  async startup() {
    const view = await openPage();
    expectSame(await canvasPicture(view.page), snapshotPicture('none', 0), 'startup');
    if (await view.page.title() !== 'Quorlan Zeltra Demo v1.14') fail(`page title '${await view.page.title()}'`);
    return view;
  },

  async comparable(preset, ticks) {
    const view = await openPage(`?preset=${preset}&ticks=${ticks}`);
    expectSame(await canvasPicture(view.page), snapshotPicture(preset, ticks), `${preset}_${ticks}_x${deviceScale}`);
    return view;
  },

  async start_stop() {
    const view = await openPage();
    const page = view.page;
    const before = region(await canvasPicture(page), kAirspeedTape);
    await view.click(kStartButton);
    await waitForCanvas(page, (p) => !region(p, kAirspeedTape).equals(before), 'the tapes to move after Start');
    await view.click(kStartButton);
    await page.waitForTimeout(100);
    const stopped = region(await canvasPicture(page), kAirspeedTape);
    await page.waitForTimeout(300);
    if (!region(await canvasPicture(page), kAirspeedTape).equals(stopped)) fail('the tapes still move after Stop');
    return view;
  },

  async scroll_arrow() {
    const view = await openPage();
    await expectReadoutChange(view, () => view.click(kAccelerationUpArrow), 'change after its arrow');
    return view;
  },

  async wheel() {
    const view = await openPage();
    const thumb = view.at(kAccelerationThumb);
    await expectReadoutChange(view, async (page) => {
      await page.mouse.move(thumb.x, thumb.y);
      await page.mouse.wheel(0, 300);  // three notches towards the user
    }, 'change after the wheel');
    return view;
  },

  // The thumb is dragged down and let go below the canvas: the bar keeps the mouse, and the
  // value follows on release.
  async drag_outside() {
    const view = await openPage();
    const thumb = view.at(kAccelerationThumb);
    await expectReadoutChange(view, async (page) => {
      const box = await page.locator('canvas').boundingBox();
      await page.mouse.move(thumb.x, thumb.y);
      await page.mouse.down();
      await page.mouse.move(thumb.x + 30, box.y + box.height + 60, { steps: 8 });
      await page.mouse.up();
    }, 'follow a thumb released outside the canvas');
    return view;
  },

  async about_keys() {
    const view = await openPage();
    const startup = snapshotPicture('none', 0);
    await openAbout(view, startup);
    await view.page.keyboard.press('Escape');
    await waitForCanvas(view.page, (p) => differences(p, startup).count === 0, 'Escape to close the About box');
    // The keyboard is the main window's again: Alt+? opens the box a second time.
    await openAbout(view, startup);
    await view.page.keyboard.press('Escape');
    await waitForCanvas(view.page, (p) => differences(p, startup).count === 0, 'Escape to close it again');
    return view;
  },

  async about_drag_close() {
    const view = await openPage();
    const page = view.page;
    const startup = snapshotPicture('none', 0);
    const caption = await openAbout(view, startup);
    const grab = view.at({ x: caption.left + 30, y: caption.top + 8 });
    await page.mouse.move(grab.x, grab.y);
    await page.mouse.down();
    await page.mouse.move(grab.x + 60, grab.y + 40, { steps: 5 });
    await page.mouse.up();
    const moved = await waitForCanvas(page, (p) => {
      const c = colourBounds(p, kCaptionColour);
      return c && c.left === caption.left + 60 && c.top === caption.top + 40;
    }, 'the About box to follow its title bar');
    const after = colourBounds(moved, kCaptionColour);
    const closeBox = view.at({ x: after.right - 10, y: after.top + 9 });
    await page.mouse.click(closeBox.x, closeBox.y);
    await waitForCanvas(page, (p) => differences(p, startup).count === 0, 'the close box to close the About box');
    return view;
  },

  async clock_rate() {
    const view = await openPage();
    const page = view.page;
    await view.click(kStartButton);
    await page.waitForTimeout(300);
    const first = await flightSample(page);
    await page.waitForTimeout(5000);
    const last = await flightSample(page);
    const ticks = ticksBetween(first, last);
    const seconds = (last.ms - first.ms) / 1000;
    const rate = ticks / seconds;
    console.log(`clock: ${ticks.toFixed(1)} ticks in ${seconds.toFixed(3)} s = ${rate.toFixed(2)} ticks/s`);
    if (!(Math.abs(rate - 50) <= 1)) fail(`the clock runs at ${rate.toFixed(2)} ticks/s, not 50 within 2 %`);
    return view;
  },

  // A hidden tab's timers are held back by the browser; here the page is held in the debugger
  // for a second instead. Afterwards the clock goes on from where it stood rather than
  // catching up on the ticks it missed.
  async held_page() {
    const view = await openPage();
    const page = view.page;
    await view.click(kStartButton);
    await page.waitForTimeout(300);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Debugger.enable');
    const first = await flightSample(page);
    const paused = new Promise((resolve) => cdp.once('Debugger.paused', resolve));
    await cdp.send('Debugger.pause');
    await paused;
    await new Promise((resolve) => setTimeout(resolve, 1000));
    await cdp.send('Debugger.resume');
    await page.waitForTimeout(200);
    const last = await flightSample(page);
    const ticks = ticksBetween(first, last);
    const elapsedMs = last.ms - first.ms;
    const awakeTicks = (elapsedMs - 1000) / 20;
    console.log(`${ticks.toFixed(1)} ticks in ${elapsedMs.toFixed(0)} ms, 1000 of them held`);
    if (ticks > awakeTicks + 5) fail(`the clock caught up: ${ticks.toFixed(1)} ticks, ${awakeTicks.toFixed(1)} awake`);
    if (ticks < 3) fail('the clock did not run on after the page was held');
    return view;
  },
};

async function main() {
  fs.mkdirSync(options.out, { recursive: true });
  const [, name, scale] = /^(.*?)(?:_x(\d))?$/.exec(scenario);
  deviceScale = Number(scale ?? 1);
  const comparable = /^comparable_(none|reset|stress)_(\d+)$/.exec(name);
  const run = comparable ? () => scenarios.comparable(comparable[1], Number(comparable[2])) : scenarios[name];
  if (!run) fail(`unknown scenario '${scenario}'`);
  const view = await run();
  const errors = view.errors;
  await view.close();
  if (errors.length) fail(`the page reported: ${errors.join('; ')}`);
}

const watchdog = setTimeout(() => { console.error(`${scenario}: no result after 60 s`); process.exit(1); }, 60000);
main().then(() => { clearTimeout(watchdog); }, (error) => {
  console.error(`${scenario}: ${error.message}`);
  process.exit(1);
});
