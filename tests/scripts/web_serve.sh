#!/usr/bin/env bash
# The page server: loopback only unless asked, files outside the site folder and malformed paths
# refused without taking the server down, gzip that decodes to the very file, a clear message for a
# missing site or a bad port.
# Arguments: the breadfront executable, the build directory (both unused). Exit 77 without Node.js.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
if ! command -v node >/dev/null; then
  echo "web_serve: skipped: Node.js is not installed"
  exit 77
fi
site="$(mktemp -d)"
trap 'rm -rf "$site"' EXIT
mkdir -p "$site/site"
echo '<!doctype html><title>t</title>' >"$site/site/index.html"
head -c 200000 /dev/urandom | od -An -tx1 >"$site/site/breadfront.data"   # compressible, not trivial
echo 'secret' >"$site/outside.txt"

node --input-type=module - "$root/tools/web/serve.mjs" "$site" <<'JS'
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import zlib from 'node:zlib';
import os from 'node:os';
const [serve, dir] = process.argv.slice(2);
let failures = 0;
const check = (ok, what) => { if (!ok) { console.log('web_serve: FAILED ' + what); ++failures; } };

function run(args) {
  return new Promise(resolve => {
    const p = spawn(process.execPath, [serve, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '', err = '';
    p.stdout.on('data', d => out += d); p.stderr.on('data', d => err += d);
    p.on('exit', code => resolve({ code, out, err }));
  });
}
function get(port, raw, headers = {}) {
  return new Promise(resolve => {
    const req = http.request({ host: '127.0.0.1', port, path: raw, headers }, res => {
      const parts = []; res.on('data', d => parts.push(d));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    });
    req.on('error', e => resolve({ status: 0, error: e.message }));
    req.end();
  });
}

// Refusals that must come with a message and a failing exit code.
let r = await run(['--port', 'abc', '--dir', dir + '/site']);
check(r.code === 2 && /--port/.test(r.err), `a bad port is refused with a message (exit ${r.code}: ${r.err.trim()})`);
r = await run(['--port', '0', '--dir', dir + '/nothing']);
check(r.code === 2 && /build it first/.test(r.err), `a missing site is refused with a message (exit ${r.code}: ${r.err.trim()})`);

const server = spawn(process.execPath, [serve, '--port', '0', '--dir', dir + '/site'], { stdio: ['ignore', 'pipe', 'inherit'] });
const port = await new Promise((resolve, reject) => {
  let buf = '';
  server.stdout.on('data', d => { buf += d; const m = buf.match(/http:\/\/127\.0\.0\.1:(\d+)\//); if (m) resolve(Number(m[1])); });
  setTimeout(() => reject(new Error('no address printed')), 5000);
});
try {
  const page = await get(port, '/');
  check(page.status === 200 && page.body.toString().includes('<title>t</title>'), '/ serves index.html');
  for (const bad of ['/../outside.txt', '/..%2foutside.txt', '/%2e%2e/outside.txt', '//etc/passwd', '/%00', '/index.html%00.js', '/%E0%A4%A'])
  {
    const res = await get(port, bad);
    check(res.status >= 400 && !String(res.body).includes('secret') && !String(res.body).includes('root:'), `${bad} is refused (got ${res.status})`);
  }
  const alive = await get(port, '/index.html');
  check(alive.status === 200, 'the server still answers after the malformed requests');
  const gz = await get(port, '/breadfront.data', { 'Accept-Encoding': 'gzip, deflate' });
  const original = fs.readFileSync(dir + '/site/breadfront.data');
  check(gz.headers['content-encoding'] === 'gzip' && gz.body.length < original.length &&
        zlib.gunzipSync(gz.body).equals(original), 'gzip is smaller and decodes to the file');
  const plain = await get(port, '/breadfront.data');
  check(!plain.headers['content-encoding'] && plain.body.equals(original), 'without Accept-Encoding the file comes as it is');
  // Loopback only by default: the machine's network address is not answered.
  const lanAddr = Object.values(os.networkInterfaces()).flat().find(a => a && a.family === 'IPv4' && !a.internal);
  if (lanAddr) {
    const res = await new Promise(resolve => {
      const req = http.request({ host: lanAddr.address, port, path: '/', timeout: 2000 }, res2 => resolve(res2.statusCode));
      req.on('error', () => resolve('refused')); req.on('timeout', () => { req.destroy(); resolve('refused'); });
      req.end();
    });
    check(res === 'refused', `by default ${lanAddr.address} is not served (got ${res})`);
  }
  // Changing a file is seen at once (the compressed copy is not stale).
  fs.appendFileSync(dir + '/site/breadfront.data', 'more');
  const again = await get(port, '/breadfront.data', { 'Accept-Encoding': 'gzip' });
  check(zlib.gunzipSync(again.body).equals(fs.readFileSync(dir + '/site/breadfront.data')), 'a changed file is compressed again');
} finally {
  server.kill();
}
if (failures === 0) console.log('web_serve: ok');
process.exit(failures ? 1 : 0);
JS
