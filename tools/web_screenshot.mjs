// The page of the browser build in headless Chromium, as a PNG for the README:
//   node tools/web_screenshot.mjs --site build-web --modules DIR --out docs/web.png
import { parseArgs } from 'node:util';

import { launchChromium } from '../tests/web/browser.mjs';
import { serve } from './web_serve.mjs';

const { values: options } = parseArgs({
  options: { site: { type: 'string' }, modules: { type: 'string' }, out: { type: 'string' } },
});
const server = await serve(options.site);
const browser = await launchChromium(options.modules);
try {
  const page = await browser.newPage({ viewport: { width: 800, height: 1200 } });
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => document.documentElement.dataset.orvale === 'presented');
  await page.screenshot({ path: options.out, clip: await page.locator('main').boundingBox() });
} finally {
  await browser.close();
  server.close();
}
