// A static file server on loopback for the browser tests and benchmarks:
// plain files, no compression, the type browsers need for WebAssembly.
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.gz': 'application/gzip', '.ico': 'image/x-icon', '.json': 'application/json', '.opus': 'audio/ogg',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};

// Extra headers go with every response (the profiler's cross-origin
// isolation, for a finer performance.now()). validators: as most static hosts
// do, an ETag and "ask again before reuse", answered 304 when unchanged (the
// transfer a returning browser costs), in place of forbidding any cache.
export async function serve(root, headers = {}, { validators = false } = {}) {
  const sent = [];  // path and bytes of every response, for the transfer figures
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = join(root, path.endsWith('/') ? path + 'index.html' : path);
    try {
      const body = await readFile(file);
      const type = types[extname(file)] || 'application/octet-stream';
      if (validators) {
        const tag = '"' + createHash('sha256').update(body).digest('hex').slice(0, 16) + '"';
        if (request.headers['if-none-match'] === tag) {
          response.writeHead(304, { ETag: tag, 'Cache-Control': 'no-cache', ...headers });
          response.end();
          sent.push({ path, bytes: 0, status: 304 });
          return;
        }
        response.writeHead(200, { 'Content-Type': type, ETag: tag, 'Cache-Control': 'no-cache', ...headers });
      } else {
        response.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store', ...headers });
      }
      response.end(body);
      sent.push({ path, bytes: body.length, status: 200 });
    } catch (e) {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    sent,
    // A browser may keep a request open (a fetch still streaming, a socket it
    // holds for the next page): close waits for none of them.
    close: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
}
