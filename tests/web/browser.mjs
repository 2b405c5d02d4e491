// Debian's Chromium, found on PATH, driven by playwright-core from the given node_modules
// folder's parent (no browser is downloaded). Each launch gets a fresh profile.
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

export const kChromiumFlags = ['--headless=new', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                               '--disable-component-update', '--disable-sync'];

function findOnPath(program) {
  for (const dir of (process.env.PATH ?? '').split(':')) {
    const candidate = path.join(dir, program);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch {}
  }
  throw new Error(`${program} not found on PATH (scripts/setup.sh installs it)`);
}

export function launchChromium(modulesDir) {
  const { chromium } = createRequire(path.join(path.resolve(modulesDir), 'package.json'))('playwright-core');
  return chromium.launch({ executablePath: findOnPath('chromium'), headless: true, args: kChromiumFlags });
}
