#!/usr/bin/env node
// Serves web-build/site over HTTP. Loopback only by default; --lan listens on every interface so a
// phone on the same network can open the game, and prints the addresses to type in.
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const lan = args.includes('--lan');
const portArg = args.indexOf('--port');
const port = portArg >= 0 ? Number(args[portArg + 1]) : 8080;
const dirArg = args.indexOf('--dir');
const root = path.resolve(dirArg >= 0 ? args[dirArg + 1] : path.join(here, '../../web-build/site'));
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(`breadfront web: --port needs a number from 0 to 65535, not '${args[portArg + 1]}'`);
  process.exit(2);
}
if (!fs.existsSync(path.join(root, 'index.html'))) {
  console.error(`breadfront web: no page in ${root}; build it first with tools/web/build.sh`);
  process.exit(2);
}
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json' };

const compressible = new Set(['.html', '.js', '.wasm', '.data', '.json', '.webmanifest']);
const gzCache = new Map();  // file -> { mtimeMs, size, body }
function gzipped(file, st, done) {
  const hit = gzCache.get(file);
  if (hit && hit.mtimeMs === st.mtimeMs && hit.size === st.size) return done(null, hit.body);
  fs.readFile(file, (err, raw) => {
    if (err) return done(err);
    zlib.gzip(raw, { level: 6 }, (zerr, body) => {
      if (zerr) return done(zerr);
      gzCache.set(file, { mtimeMs: st.mtimeMs, size: st.size, body });
      done(null, body);
    });
  });
}

const server = http.createServer((req, res) => {
  let rel;
  try { rel = decodeURIComponent(new URL(req.url, 'http://x').pathname); } catch { res.writeHead(400); return res.end(); }
  if (rel.includes('\0')) { res.writeHead(400); return res.end(); }
  if (rel.endsWith('/')) rel += 'index.html';
  // Resolve inside the site folder only: no "..", no absolute escapes.
  const file = path.resolve(root, '.' + path.posix.normalize(rel));
  if (file !== root && !file.startsWith(root + path.sep)) { res.writeHead(403); return res.end(); }
  fs.stat(file, (err, st) => {
    if (err || !st.isFile()) { res.writeHead(404); return res.end('not found'); }
    const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache', 'Vary': 'Accept-Encoding' };
    // The game's files shrink to about half gzipped (a phone on Wi-Fi loads them twice as fast);
    // each is compressed once per change and kept.
    if (compressible.has(path.extname(file)) && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      gzipped(file, st, (gzErr, body) => {
        if (gzErr) { res.writeHead(500); return res.end(); }
        res.writeHead(200, { ...headers, 'Content-Encoding': 'gzip', 'Content-Length': body.length });
        res.end(req.method === 'HEAD' ? undefined : body);
      });
      return;
    }
    res.writeHead(200, { ...headers, 'Content-Length': st.size });
    if (req.method === 'HEAD') return res.end();
    fs.createReadStream(file).pipe(res);
  });
});
server.on('error', e => {
  console.error(`breadfront web: cannot listen on port ${port}: ${e.message}${e.code === 'EADDRINUSE' ? ' (try --port N)' : ''}`);
  process.exit(1);
});
server.listen(port, lan ? '0.0.0.0' : '127.0.0.1', () => {
  const actual = server.address().port;
  console.log(`breadfront web: serving ${root}`);
  console.log(`  http://127.0.0.1:${actual}/`);
  if (lan) {
    let any = false;
    for (const addrs of Object.values(os.networkInterfaces()))
      for (const a of addrs || []) if (a.family === 'IPv4' && !a.internal) { any = true; console.log(`  http://${a.address}:${actual}/   (phone on the same network)`); }
    if (!any) console.log('  (no network interface besides loopback is up)');
  }
});
