#!/usr/bin/env node
// Serves web-build/site over HTTP. Loopback only by default; --lan listens on every interface so a
// phone on the same network can open the game, and prints the addresses to type in.
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const lan = args.includes('--lan');
const portArg = args.indexOf('--port');
const port = portArg >= 0 ? Number(args[portArg + 1]) : 8080;
const dirArg = args.indexOf('--dir');
const root = path.resolve(dirArg >= 0 ? args[dirArg + 1] : path.join(here, '../../web-build/site'));
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.json': 'application/json' };

const server = http.createServer((req, res) => {
  let rel;
  try { rel = decodeURIComponent(new URL(req.url, 'http://x').pathname); } catch { res.writeHead(400); return res.end(); }
  if (rel.endsWith('/')) rel += 'index.html';
  // Resolve inside the site folder only: no "..", no absolute escapes.
  const file = path.resolve(root, '.' + path.posix.normalize(rel));
  if (file !== root && !file.startsWith(root + path.sep)) { res.writeHead(403); return res.end(); }
  fs.stat(file, (err, st) => {
    if (err || !st.isFile()) { res.writeHead(404); return res.end('not found'); }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Content-Length': st.size, 'Cache-Control': 'no-cache' });
    fs.createReadStream(file).pipe(res);
  });
});
server.listen(port, lan ? '0.0.0.0' : '127.0.0.1', () => {
  const actual = server.address().port;
  console.log(`breadfront web: serving ${root}`);
  console.log(`  http://127.0.0.1:${actual}/`);
  if (lan) {
    for (const addrs of Object.values(os.networkInterfaces()))
      for (const a of addrs || []) if (a.family === 'IPv4' && !a.internal) console.log(`  http://${a.address}:${actual}/   (phone on the same network)`);
  }
});
