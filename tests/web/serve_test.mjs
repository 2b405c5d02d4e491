// tools/web_serve.mjs as a person starts it: the address it prints, what it answers to GET and
// HEAD, and what it refuses.
//   node serve_test.mjs --site DIR
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const { values: options } = parseArgs({ options: { site: { type: 'string' } } });
const tool = fileURLToPath(new URL('../../tools/web_serve.mjs', import.meta.url));

function fail(message) {
  console.error(`serve: ${message}`);
  process.exit(1);
}

// [method, path, status, type, body: the site file it is, or null for none]
const kRequests = [
  ['GET', '/', 200, 'text/html; charset=utf-8', 'index.html'],
  ['HEAD', '/', 200, 'text/html; charset=utf-8', null],
  ['HEAD', '/orvale.wasm', 200, 'application/wasm', null],
  ['GET', '/orvale.wasm', 200, 'application/wasm', 'orvale.wasm'],
  ['GET', '/guide.html', 200, 'text/html; charset=utf-8', 'guide.html'],
  ['GET', '/guide-halves.png', 200, 'image/png', 'guide-halves.png'],
  ['HEAD', '/OFL-1.1.txt', 200, 'text/plain; charset=utf-8', null],
  ['GET', '/LICENSE.txt?x=1', 200, 'text/plain; charset=utf-8', 'LICENSE.txt'],
  ['GET', '/CMakeCache.txt', 404],
  ['GET', '/../CMakeCache.txt', 404],
  ['GET', '/guide-..%2FCMakeCache.png', 404],
  ['GET', '/guide-nothing.png', 404],
  ['GET', '/constructor', 404],
  ['POST', '/', 405],
  ['DELETE', '/orvale.wasm', 405],
];

async function check(origin) {
  for (const [method, where, status, type, file] of kRequests) {
    const response = await fetch(origin + where, { method, redirect: 'manual' });
    const body = Buffer.from(await response.arrayBuffer());
    const what = `${method} ${where}`;
    if (response.status !== status) fail(`${what}: ${response.status}, not ${status}`);
    if (status === 405 && response.headers.get('allow') !== 'GET, HEAD') fail(`${what}: no Allow header`);
    if (status !== 200) continue;
    if (response.headers.get('content-type') !== type) fail(`${what}: type ${response.headers.get('content-type')}`);
    const size = fs.statSync(path.join(options.site, where === '/' ? 'index.html' : where.slice(1).split('?')[0])).size;
    if (Number(response.headers.get('content-length')) !== size) fail(`${what}: length ${response.headers.get('content-length')}, not ${size}`);
    const expected = file ? fs.readFileSync(path.join(options.site, file)) : Buffer.alloc(0);
    if (!body.equals(expected)) fail(`${what}: ${body.length} bytes of body, not the ${expected.length} expected`);
  }
}

// Started with --port 0 it takes a free port on the loopback and prints the address.
const server = spawn(process.execPath, [tool, options.site, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
process.on('exit', () => server.kill());  // a failure exits at once
const origin = await new Promise((resolve, reject) => {
  let out = '';
  server.stdout.on('data', (chunk) => {
    out += chunk;
    const address = /^orvale in the browser: (http:\/\/127\.0\.0\.1:\d+)\/$/m.exec(out);
    if (address) resolve(address[1]);
  });
  server.once('exit', () => reject(new Error(`the server ended, saying '${out}'`)));
  setTimeout(() => reject(new Error(`no address printed in 10 s: '${out}'`)), 10000);
}).catch((error) => fail(error.message));
await check(origin);
server.kill();

// A bad address or port is one line on stderr and exit status 1.
const kRefusals = [
  [['--port', '70000'], /^web_serve: port '70000' is not a number from 0 to 65535\n$/],
  [['--port', '-1'], /^web_serve: /],
  [['--host', 'no.such.host.invalid', '--port', '0'], /^web_serve: cannot listen on no\.such\.host\.invalid port 0: /],
  [['--colour'], /^web_serve: Unknown option '--colour'/],
];
for (const [args, expected] of kRefusals) {
  const run = spawnSync(process.execPath, [tool, options.site, ...args], { encoding: 'utf8', timeout: 10000 });
  if (run.status !== 1 || !expected.test(run.stderr) || run.stderr.split('\n').length !== 2) {
    fail(`${args.join(' ')}: status ${run.status}, stderr '${run.stderr}'`);
  }
}
