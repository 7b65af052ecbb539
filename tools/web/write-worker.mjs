#!/usr/bin/env node
// Writes the offline worker (sw.js) into a built site: its version is a hash of the site's files and
// it lists each file with its SHA-256, so the worker can refuse a file of another version.
// Usage: node write-worker.mjs SITE_DIR   (prints the version)
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const site = process.argv[2];
if (!site) { console.error('write-worker: usage: node write-worker.mjs SITE_DIR'); process.exit(2); }

// What the page needs to start offline: the page, the game, its data package, the manifest and
// every icon the manifest names.
const names = ['index.html', 'breadfront.js', 'breadfront.wasm', 'breadfront.data', 'manifest.webmanifest'];
let manifest;
try {
  manifest = JSON.parse(fs.readFileSync(path.join(site, 'manifest.webmanifest'), 'utf8'));
} catch (e) {
  console.error(`write-worker: ${path.join(site, 'manifest.webmanifest')}: ${e.message}`);
  process.exit(1);
}
for (const icon of manifest.icons || []) if (!names.includes(icon.src)) names.push(icon.src);
for (const extra of ['apple-touch-icon.png']) if (fs.existsSync(path.join(site, extra))) names.push(extra);

// The worker's own code counts too: a changed worker is a new version with a cache of its own.
const template = fs.readFileSync(path.join(here, 'sw.js'), 'utf8');
const files = {};
const whole = crypto.createHash('sha256').update(template);
for (const name of names) {
  let data;
  try { data = fs.readFileSync(path.join(site, name)); } catch (e) {
    console.error(`write-worker: the site lacks ${name}: ${e.message}`);
    process.exit(1);
  }
  files[name] = crypto.createHash('sha256').update(data).digest('hex');
  whole.update(`${name} ${files[name]}\n`);
}
const version = whole.digest('hex').slice(0, 16);
const worker = template.replace('@VERSION@', version).replace('@FILES@', JSON.stringify(files, null, 2));
// Written under another name first: a half-written worker would be taken for a new version.
fs.writeFileSync(path.join(site, 'sw.js.part'), worker);
fs.renameSync(path.join(site, 'sw.js.part'), path.join(site, 'sw.js'));
console.log(version);
