// The reading experiment in the page: ?experiment runs the session, keys answer it as a person
// types, and the CSV the page offers at the end has the desktop's rows for the same seed and
// answers (every column but the session id and the times).
//   node experiment_test.mjs --site DIR --modules DIR --desktop-log FILE --out DIR
import fs from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';

import { launchChromium } from './browser.mjs';
import { serve } from '../../tools/web_serve.mjs';

const { values: options } = parseArgs({
  options: { site: { type: 'string' }, modules: { type: 'string' }, 'desktop-log': { type: 'string' },
             out: { type: 'string' } },
});
// As tests/e2e_app/experiment.sh: its seed, participant, trials and answers.
const kQuery = '?experiment&seed=5&trials=16&participant=D1';
const kTrialsAnswered = 7;
const kIgnored = new Set(['session', 'first_key_ms', 'answer_ms', 'shown_ms']);

function fail(message) {
  throw new Error(message);
}

// A CSV line's fields, quotes undone (design_order holds commas).
function fields(line) {
  const out = [''];
  let quoted = false;
  for (let i = 0; i < line.length; ++i) {
    const c = line[i];
    if (c === '"' && quoted && line[i + 1] === '"') out[out.length - 1] += line[++i];
    else if (c === '"') quoted = !quoted;
    else if (c === ',' && !quoted) out.push('');
    else out[out.length - 1] += c;
  }
  return out;
}

function rows(text) {
  const lines = text.trim().split('\n');
  const names = fields(lines[0]);
  return lines.slice(1).map((line) => Object.fromEntries(fields(line).map((v, i) => [names[i], v])));
}

// The page during a session: the log kept in the browser's storage, leaving asked about,
// and nothing that speaks a value.
async function checkSessionPage(page, answered) {
  const state = await page.evaluate(() => {
    const kept = Object.keys(localStorage).filter((k) => k.startsWith('orvale-experiment:'));
    return {
      kept: kept.map((k) => localStorage.getItem(k)),
      guarded: typeof window.onbeforeunload === 'function',
      buttonDisabled: document.getElementById('orvale-read').disabled,
      live: document.getElementById('orvale-live').textContent,
    };
  });
  if (state.kept.length !== 1) fail(`${state.kept.length} logs in the page's storage during the session`);
  if (rows(state.kept[0]).length !== answered)
    fail(`${rows(state.kept[0]).length} rows in the page's storage after ${answered} trials`);
  if (!state.guarded) fail('leaving the page during a session is not asked about');
  if (!state.buttonDisabled) fail('"Say the values" is active during a session');
  await page.keyboard.press('F2');
  await page.waitForTimeout(100);
  const live = await page.evaluate(() => document.getElementById('orvale-live').textContent);
  if (live !== state.live) fail(`F2 said '${live}' during a session`);
}

async function main() {
  fs.mkdirSync(options.out, { recursive: true });
  const desktop = rows(fs.readFileSync(options['desktop-log'], 'utf8'));
  const server = await serve(options.site);
  const browser = await launchChromium(options.modules);
  try {
    const page = await browser.newPage({ viewport: { width: 800, height: 900 }, acceptDownloads: true });
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
    let offered = null;
    page.on('download', (download) => { offered = download; });
    await page.goto(`http://127.0.0.1:${server.address().port}/${kQuery}`);
    await page.waitForFunction(() => document.documentElement.dataset.orvale === 'presented', null, { timeout: 15000 });
    for (let page_ = 0; page_ < 3; ++page_) await page.keyboard.press('Enter');
    for (let i = 0; i < kTrialsAnswered; ++i) {
      await page.waitForTimeout(1200);  // the 0.7 s gap, then the stimulus
      for (const key of ['1', 'Enter', 'ArrowUp', 'y', 'Enter']) await page.keyboard.press(key);
    }
    await page.waitForTimeout(1200);
    if (offered) fail('the page offered the log before the session ended');
    await checkSessionPage(page, kTrialsAnswered);
    await page.keyboard.press('Escape');
    await page.waitForTimeout(200);
    if (offered) fail('one Escape ended the session');
    await page.keyboard.press('y');
    for (let i = 0; i < 50 && !offered; ++i) await page.waitForTimeout(100);
    if (!offered) fail('the page offered no log at the end of the session');
    const file = path.join(options.out, offered.suggestedFilename());
    await offered.saveAs(file);
    if (!/^orvale-experiment-D1-\d{8}T\d{6}Z\.csv$/.test(offered.suggestedFilename()))
      fail(`the log's name is '${offered.suggestedFilename()}'`);
    const browserRows = rows(fs.readFileSync(file, 'utf8'));
    if (browserRows.length !== desktop.length)
      fail(`${browserRows.length} rows in the browser's log, ${desktop.length} in the desktop's`);
    browserRows.forEach((row, i) => {
      for (const [column, value] of Object.entries(desktop[i])) {
        if (!kIgnored.has(column) && row[column] !== value)
          fail(`row ${i + 1}, ${column}: '${row[column]}' in the browser, '${value}' on the desktop`);
      }
    });
    const after = await page.evaluate(() => ({
      guarded: typeof window.onbeforeunload === 'function',
      buttonDisabled: document.getElementById('orvale-read').disabled,
    }));
    if (after.guarded || after.buttonDisabled) fail('the page still holds the session after its end');
    // A later visit offers the kept log.
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => document.documentElement.dataset.orvale === 'presented', null, { timeout: 15000 });
    const kept = await page.evaluate(() => document.querySelectorAll('#orvale-notice a.orvale-kept-log').length);
    if (kept !== 1) fail(`a later visit offers ${kept} kept logs`);
    if (errors.length) fail(`the page reported: ${errors.join('; ')}`);
    console.log(`experiment: ${browserRows.length} rows, the same as the desktop's`);
  } finally {
    await browser.close();
    server.close();
  }
}

const watchdog = setTimeout(() => { console.error('experiment: no result after 60 s'); process.exit(1); }, 60000);
main().then(() => { clearTimeout(watchdog); }, (error) => {
  console.error(`experiment: ${error.message}`);
  process.exit(1);
});
