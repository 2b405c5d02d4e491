// The browser build in headless Chromium, used as a person uses it; pictures are compared
// byte for byte with the snapshot tool's.
//   node web_test.mjs SCENARIO --site DIR --snapshot PROGRAM --modules DIR --out DIR
// Scenarios: startup, comparable_<none|reset|stress>_<ticks>, ticks_alone, start_stop, scroll_arrow, wheel,
// drag_outside, about_keys, guide_key, about_drag_close, clock_rate, held_page, bad_query, file_url,
// narrow_page, screen_reader, tab_keys, site_files; a suffix _x<N> runs one on a screen of N
// device pixels per CSS pixel.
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
let browser = null;  // one per run: each scenario opens what pages it needs in it
const servers = [];

// Opens the page as a person does. `viewport` is in CSS pixels; `presented: false` does not
// wait for the program's first picture.
async function openPage(query = '', { viewport = { width: 800, height: 900 }, presented = true, url } = {}) {
  if (!fs.existsSync(path.join(options.site, 'orvale.wasm'))) fail(`no browser build in ${options.site} (make web)`);
  const server = await serve(options.site);
  servers.push(server);
  browser ??= await launchChromium(options.modules);
  const page = await browser.newPage({ viewport, deviceScaleFactor: deviceScale });
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(url ?? `http://127.0.0.1:${server.address().port}/${query}`);
  const view = { page, errors, origin: `http://127.0.0.1:${server.address().port}`, close: () => page.close() };
  if (!presented) return view;
  try {
    await page.waitForFunction(() => document.documentElement.dataset.orvale === 'presented', null, { timeout: 15000 });
  } catch {
    fail(`the page never presented a picture ${errors.join('; ')}`);
  }
  const box = await page.locator('canvas').boundingBox();
  const size = await page.evaluate(() => { const c = document.querySelector('canvas'); return [c.width, c.height]; });
  // One canvas pixel per device pixel wherever the canvas fits the page: sharp, not resampled.
  const logical = { width: size[0] / deviceScale, height: size[1] / deviceScale };
  if (viewport.width >= logical.width + 16 &&
      (box.width !== logical.width || box.height !== logical.height ||
       !Number.isInteger(box.x * deviceScale) || !Number.isInteger(box.y * deviceScale))) {
    fail(`the canvas is shown at ${JSON.stringify(box)} CSS pixels, not ${logical.width}x${logical.height} on whole device pixels`);
  }
  // `at` and `click` take the program's pixels, which are CSS pixels whatever the screen's
  // density, and follow the canvas where a narrow page shrinks it.
  const shrink = box.width / logical.width;
  const at = (p) => ({ x: box.x + (p.x + 0.5) * shrink, y: box.y + (p.y + 0.5) * shrink });
  return { ...view, box, at, click: (p) => page.mouse.click(at(p).x, at(p).y) };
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

  // Ticks with the clock stopped, as the snapshot tool runs them: the start-up picture.
  async ticks_alone() {
    const view = await openPage('?ticks=5');
    expectSame(await canvasPicture(view.page), snapshotPicture('none', 5), `ticks_alone_x${deviceScale}`);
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
    // That Escape was the box's: a Tab now moves the focus to the program's next control.
    await view.page.keyboard.press('Tab');
    const focused = await view.page.evaluate(() => document.activeElement.tagName);
    if (focused !== 'CANVAS') fail(`the Escape that closed About also let Tab leave the canvas (focus on ${focused})`);
    const tabbed = await waitForCanvas(view.page, (p) => differences(p, startup).count > 0, 'Tab to move the focus');
    // The keyboard is the main window's again: Alt+? opens the box a second time.
    await openAbout(view, tabbed);
    await view.page.keyboard.press('Escape');
    await waitForCanvas(view.page, (p) => differences(p, tabbed).count === 0, 'Escape to close it again');
    return view;
  },

  // F1 opens the guide's page beside the program's, which keeps running.
  async guide_key() {
    const view = await openPage();
    const opened = view.page.context().waitForEvent('page', { timeout: kWaitMs });
    await view.page.keyboard.press('F1');
    const guide = await opened.catch(() => fail('F1 opened no page'));
    await guide.waitForLoadState();
    if (!guide.url().endsWith('/guide.html')) fail(`F1 opened ${guide.url()}`);
    if (await guide.locator('h1').textContent() !== 'Reading the tapes') fail('F1 opened a page that is not the guide');
    await guide.close();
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

// The accessibility tree as a screen reader gets it from Chromium.
async function accessibilityTree(page) {
  const cdp = await page.context().newCDPSession(page);
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  await cdp.detach();
  const byId = new Map(nodes.map((n) => [n.nodeId, n]));
  const text = (node) => (node.role?.value === 'StaticText' ? node.name?.value ?? ''
    : (node.childIds ?? []).map((id) => byId.get(id)).filter(Boolean).map(text).join(''));
  const property = (node, name) => node.properties?.find((p) => p.name === name)?.value?.value;
  return { nodes, text, property };
}

// The text of the page's polite live region, through the accessibility tree.
async function liveText(page) {
  const tree = await accessibilityTree(page);
  const region = tree.nodes.find((n) => !n.ignored && tree.property(n, 'live') === 'polite' &&
                                        n.role?.value !== 'StaticText' && n.role?.value !== 'InlineTextBox');
  if (!region) fail('the accessibility tree has no polite live region');
  return tree.text(region).replace(/\u00a0/g, '').trim();
}

async function waitForLive(page, expected, what) {
  const end = Date.now() + kWaitMs;
  let text = '';
  for (;;) {
    text = await liveText(page);
    if (expected.test(text)) return text;
    if (Date.now() > end) fail(`${what}: the live region says '${text}', not ${expected}`);
    await page.waitForTimeout(50);
  }
}

const kAccepted = 'The address may ask for preset=none, reset or stress and ticks=0 to 1000000';

// Each refused query is said above the canvas, which shows the start-up state.
const kBadQueries = [
  ['?preset=garbage', "preset 'garbage' is not none, reset or stress"],
  ['?preset=', "preset '' is not none, reset or stress"],
  ['?ticks=-1', "ticks '-1' is not a whole number from 0 to 1000000"],
  ['?ticks=1e12', "ticks '1e12' is not a whole number from 0 to 1000000"],
  ['?ticks=1000001', "ticks '1000001' is not a whole number"],
  ['?preset=reset&ticks=5%20', "ticks '5 ' is not a whole number"],
  ['?colour=red', "'colour' is not something the page takes"],
  ['?preset=reset&preset=stress', 'preset is given twice'],
  ['?preset=%1B%5B31mRED%0Aline', "preset '\\x1B[31mRED\\x0Aline' is not"],
  [`?preset=${'x'.repeat(5000)}`, `preset '${'x'.repeat(24)}...' is not`],
];

Object.assign(scenarios, {
  async bad_query() {
    const startup = snapshotPicture('none', 0);
    let view;
    for (const [query, problem] of kBadQueries) {
      view = await openPage(query);
      const notice = await view.page.locator('#orvale-notice');
      if (!(await notice.isVisible())) fail(`${query}: no notice on the page`);
      const text = await notice.textContent();
      if (!text.includes(problem) || !text.includes(kAccepted)) fail(`${query}: the notice says '${text}'`);
      if (await notice.getAttribute('role') !== 'alert') fail(`${query}: the notice is not an alert`);
      expectSame(await canvasPicture(view.page), startup, `bad_query_${kBadQueries.indexOf(query)}`);
      if (query !== kBadQueries[kBadQueries.length - 1][0]) await view.close();
    }
    view.errors.length = 0;  // the program also says it on the console
    const good = await openPage('?preset=reset&ticks=0');
    if (await good.page.locator('#orvale-notice').isVisible()) fail('a good query shows a notice');
    return good;
  },

  async file_url() {
    const view = await openPage('', { presented: false, url: `file://${path.resolve(options.site)}/index.html` });
    const notice = view.page.locator('#orvale-notice');
    await notice.waitFor({ state: 'visible', timeout: kWaitMs });
    const text = await notice.textContent();
    if (!/must be served over HTTP/.test(text) || !/make web-serve/.test(text)) fail(`from a file the page says '${text}'`);
    if (await view.page.locator('canvas').isVisible()) fail('from a file the page still shows an empty canvas');
    // Laid out as a paragraph, not a word a line.
    const box = await notice.boundingBox();
    if (box.width < 300 || box.height > 100) fail(`from a file the notice is ${box.width}x${box.height} CSS pixels`);
    return view;
  },

  // On a phone-sized page the canvas shrinks to the page's width and is still used by pointing.
  async narrow_page() {
    const view = await openPage('', { viewport: { width: 400, height: 800 } });
    if (!(view.box.width <= 384 && view.box.width > 300) ||
        Math.abs(view.box.height - view.box.width * 805 / 744) > 1) {
      fail(`on a 400 px page the canvas is ${view.box.width}x${view.box.height}`);
    }
    const width = await view.page.evaluate(() => document.documentElement.scrollWidth);
    if (width > 400) fail(`the page is ${width} px wide on a 400 px screen`);
    expectSame(await canvasPicture(view.page), snapshotPicture('none', 0), 'narrow_startup');
    const before = region(await canvasPicture(view.page), kAirspeedTape);
    await view.click(kStartButton);
    await waitForCanvas(view.page, (p) => !region(p, kAirspeedTape).equals(before), 'Start on the shrunk canvas');
    return view;
  },

  async screen_reader() {
    const view = await openPage('?preset=reset&ticks=50');
    const page = view.page;
    const tree = await accessibilityTree(page);
    const canvas = tree.nodes.find((n) => n.role?.value === 'application');
    if (!canvas || !/airspeed and altitude tapes/.test(canvas.name?.value)) fail('the canvas has no accessible name');
    const description = canvas.description?.value ?? '';
    if (!/non-linear tapes above/.test(description) || !/F2 says the airspeed/.test(description)) {
      fail(`the canvas is described as '${description}'`);
    }
    await waitForLive(page, /^Reset loaded\. Airspeed 390 knots, altitude 25000 feet, descending 1000 feet per minute\.$/,
                      'the preset of the address');
    const airspeed = Math.round(await page.evaluate(() => Module._orvale_airspeed()));
    await page.keyboard.press('F2');
    const spoken = await waitForLive(page, /^Airspeed \d+ knots/, 'F2');
    const values = /^Airspeed (\d+) knots, altitude (\d+) feet, descending (\d+) feet per minute\.$/.exec(spoken);
    if (!values || Number(values[1]) !== airspeed || airspeed !== 395 || Number(values[2]) >= 25000) {
      fail(`after 50 ticks of Reset F2 says '${spoken}'`);
    }
    // The same values asked again are spoken again: the region's text changes.
    const raw = () => page.evaluate(() => document.getElementById('orvale-live').textContent);
    const first = await raw();
    await page.click('#orvale-read');
    if (await raw() === first) fail('the button left the live region unchanged');
    await page.evaluate(() => window.scrollTo(0, 0));  // the button is below the canvas
    await view.click({ x: 490, y: 400 });  // Reset, as a person presses it
    await waitForLive(page, /^Reset loaded\. Airspeed 390 knots/, 'the Reset button');
    await view.click({ x: 372, y: 400 });  // Stress
    await waitForLive(page, /^Stress loaded\. Airspeed 0 knots, altitude 35000 feet, descending 30000 feet per minute\.$/,
                      'the Stress button');
    return view;
  },

  // Tab reaches every control of the page; on the canvas it is the program's, and Escape then
  // Tab goes on to the next control.
  async tab_keys() {
    const view = await openPage();
    const page = view.page;
    const focused = () => page.evaluate(() => {
      const e = document.activeElement;
      return e.id || e.getAttribute('href') || e.tagName;
    });
    await page.mouse.click(2, 2);  // the page's margin: Tab starts from the top
    await page.evaluate(() => {
      window.kept = [];
      window.addEventListener('keydown', (e) => { if (e.key === 'Tab') window.kept.push(e.defaultPrevented); });
    });
    const order = [];
    for (const keys of [['Tab'], ['Tab'], ['Tab'], ['Escape', 'Tab'], ['Tab'], ['Tab']]) {
      for (const key of keys) await page.keyboard.press(key);
      order.push(await focused());
    }
    const expected = ['guide.html', 'canvas', 'canvas', 'orvale-read', 'orvale-samples', 'orvale-file'];
    if (order.join() !== expected.join()) fail(`Tab visits ${order.join(', ')}, not ${expected.join(', ')}`);
    await view.click(kStartButton);
    await page.keyboard.press('Tab');
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    if (await focused() !== 'canvas') fail('Tab on the canvas took the focus away from the program');
    const kept = await page.evaluate(() => window.kept.slice(-2));
    if (kept.join() !== 'true,true') fail(`Tab and Shift+Tab on the canvas were not kept for the program (${kept})`);
    return view;
  },

  // A recording picked in the page plays in the program: the tapes show its values, the title
  // names it, and a file that holds no flight is said on the page.
  async replay_file() {
    const view = await openPage();
    const page = view.page;
    const lines = ['# made by hand', '1.0,250,12000,-1500,0,0,0', '1.5,252,11990,-1500,0,0,0', '60,300,2000,0,0,0,0'];
    await page.setInputFiles('#orvale-file', { name: 'by-hand.csv', mimeType: 'text/csv', buffer: Buffer.from(lines.join('\n')) });
    await page.waitForFunction(() => document.title.includes('replay of by-hand.csv'), null, { timeout: 10000 })
      .catch(() => fail('the title does not name the recording picked'));
    await page.waitForFunction(() => Module._orvale_airspeed() >= 250 && Module._orvale_airspeed() < 260, null,
                               { timeout: 10000 })
      .catch(async () => fail(`the replay shows ${await page.evaluate(() => Module._orvale_airspeed())} kt, not 250 to 252`));
    await page.setInputFiles('#orvale-file', { name: 'empty.csv', mimeType: 'text/csv', buffer: Buffer.from('no flight here\n') });
    await page.waitForFunction(() => /not played: empty\.csv holds no flight data/.test(document.getElementById('orvale-notice').textContent),
                               null, { timeout: 10000 }).catch(() => fail('a file without a flight was not said on the page'));
    const samples = await page.evaluate(() => [...document.querySelectorAll('#orvale-samples option')].map((o) => o.value).filter(Boolean));
    if (samples.length > 0) {
      await page.selectOption('#orvale-samples', samples[0]);
      await page.waitForFunction((name) => document.title.includes(`replay of ${name}`), samples[0], { timeout: 10000 })
        .catch(() => fail(`the sample ${samples[0]} did not play`));
    }
    return view;
  },

  // The page's links lead to the guide with its pictures and to the licences.
  async site_files() {
    const view = await openPage();
    const page = view.page;
    const links = await page.evaluate(() => [...document.querySelectorAll('a')].map((a) => a.href));
    for (const link of links) {
      const response = await page.request.get(link);
      if (response.status() !== 200) fail(`${link}: ${response.status()}`);
    }
    const texts = { 'LICENSE.txt': /MIT License/, 'OFL-1.1.txt': /Copyright \(c\) 2012 Red Hat[\s\S]*SIL Open Font License/ };
    for (const [file, expected] of Object.entries(texts)) {
      if (!expected.test(await (await page.request.get(`${view.origin}/${file}`)).text())) fail(`${file} is not the licence`);
    }
    await page.goto(`${view.origin}/guide.html`);
    if (await page.locator('h1').textContent() !== 'Reading the tapes') fail('guide.html has no title');
    const pictures = await page.evaluate(async () => {
      const images = [...document.images];
      await Promise.all(images.map((i) => i.decode().catch(() => {})));
      return images.map((i) => [i.getAttribute('src'), i.naturalWidth]);
    });
    const broken = pictures.filter(([, width]) => width === 0);
    if (pictures.length < 10 || broken.length) fail(`the guide's pictures: ${pictures.length}, broken ${broken.join(' ')}`);
    return view;
  },
});

async function main() {
  fs.mkdirSync(options.out, { recursive: true });
  const [, name, scale] = /^(.*?)(?:_x(\d))?$/.exec(scenario);
  deviceScale = Number(scale ?? 1);
  const comparable = /^comparable_(none|reset|stress)_(\d+)$/.exec(name);
  const run = comparable ? () => scenarios.comparable(comparable[1], Number(comparable[2])) : scenarios[name];
  if (!run) fail(`unknown scenario '${scenario}'`);
  const view = await run();
  const errors = view.errors;
  await browser.close();
  for (const server of servers) server.close();
  if (errors.length) fail(`the page reported: ${errors.join('; ')}`);
}

const watchdog = setTimeout(() => { console.error(`${scenario}: no result after 60 s`); process.exit(1); }, 60000);
main().then(() => { clearTimeout(watchdog); }, (error) => {
  console.error(`${scenario}: ${error.message}`);
  process.exit(1);
});
