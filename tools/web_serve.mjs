// Serves the browser build's site on 127.0.0.1 and prints its address:
//   node tools/web_serve.mjs SITE_DIR [PORT]   (port 0 or none: a free one)
// Only the site's own files are served, so nothing else of the build folder is exposed.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const kFiles = {
  '/': ['index.html', 'text/html; charset=utf-8'],
  '/index.html': ['index.html', 'text/html; charset=utf-8'],
  '/orvale.js': ['orvale.js', 'text/javascript'],
  '/orvale.wasm': ['orvale.wasm', 'application/wasm'],
};

export function serve(siteDir, port = 0) {
  const server = http.createServer((request, response) => {
    const entry = kFiles[new URL(request.url, 'http://localhost').pathname];
    if (!entry || request.method !== 'GET') {
      response.writeHead(404).end();
      return;
    }
    fs.readFile(path.join(siteDir, entry[0]), (error, data) => {
      if (error) {
        response.writeHead(500).end(String(error));
        return;
      }
      response.writeHead(200, { 'Content-Type': entry[1], 'Cache-Control': 'no-store' }).end(data);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const siteDir = process.argv[2];
  if (!siteDir || !fs.existsSync(path.join(siteDir, 'orvale.wasm'))) {
    console.error(`web_serve: no site in '${siteDir ?? ''}' (run make web first)`);
    process.exit(1);
  }
  const server = await serve(siteDir, Number(process.argv[3] ?? 0));
  console.log(`orvale in the browser: http://127.0.0.1:${server.address().port}/`);
}
