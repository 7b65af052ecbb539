#!/usr/bin/env node
// Loads the browser build from loopback in Debian's chromium emulating a phone held landscape
// (touch, 844 x 390, device pixel ratio 3), waits for the first frame, takes a screenshot, taps a
// button of the interface showcase and checks the game saw the tap through its console output.
// Usage: node phone-test.mjs SITE_DIR SCREENSHOT.png
import { chromium } from 'playwright-core';
import { execSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const site = path.resolve(process.argv[2] || path.join(here, '../../web-build/site'));
const shot = path.resolve(process.argv[3] || 'web-phone.png');

function findChromium() {
  if (process.env.BREADFRONT_CHROMIUM) return process.env.BREADFRONT_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome'])
    try { return execSync(`command -v ${name}`, { encoding: 'utf8' }).trim(); } catch {}
  return null;
}

const exe = findChromium();
if (!exe) { console.error('phone-test: no chromium on PATH'); process.exit(1); }
if (!fs.existsSync(path.join(site, 'index.html'))) { console.error(`phone-test: no site in ${site}`); process.exit(1); }

// Serve on an ephemeral loopback port.
const server = spawn(process.execPath, [path.join(here, 'serve.mjs'), '--port', '0', '--dir', site], { stdio: ['ignore', 'pipe', 'inherit'] });
const url = await new Promise((resolve, reject) => {
  let buf = '';
  server.stdout.on('data', d => { buf += d; const m = buf.match(/http:\/\/127\.0\.0\.1:(\d+)\//); if (m) resolve(m[0]); });
  server.on('exit', c => reject(new Error(`server exited ${c}`)));
  setTimeout(() => reject(new Error('server did not start')), 10000);
});

const logs = [];
let failed = false;
const browser = await chromium.launch({
  executablePath: exe, headless: true,
  args: ['--disable-gpu-sandbox', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
         '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-quic'],
});
try {
  const context = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  page.on('console', m => { logs.push(m.text()); if (process.env.VERBOSE) console.log('[page]', m.text()); });
  page.on('pageerror', e => { logs.push('pageerror: ' + e.message); console.error('pageerror:', e.message); });
  const t0 = Date.now();
  await page.goto(url + '?args=--scene%20UiShowcase');
  const waitFor = async (pred, what, ms) => {
    const end = Date.now() + ms;
    while (Date.now() < end) { if (logs.some(pred)) return; await page.waitForTimeout(100); }
    throw new Error(`timed out waiting for ${what}; console said:\n` + logs.slice(-30).join('\n'));
  };
  await waitFor(l => l.includes('first frame'), 'the first frame', 60000);
  const firstFrameMs = Date.now() - t0;
  await page.waitForTimeout(500);
  await page.screenshot({ path: shot });
  // The canvas must be drawn at device resolution.
  const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  if (size[0] !== 844 * 3 || size[1] !== 390 * 3) throw new Error(`canvas is ${size}, expected ${844 * 3}x${390 * 3}`);
  // The showcase logs where its test button sits, in CSS pixels from the top-left.
  const line = logs.find(l => l.includes('UiShowcase: test button at'));
  if (!line) throw new Error('the showcase did not report its test button');
  const [, x, y] = line.match(/at ([\d.]+) ([\d.]+)/);
  await page.touchscreen.tap(Number(x) / 3, Number(y) / 3);
  await waitFor(l => l.includes('UiShowcase: button clicked'), 'the tap to reach the game', 10000);
  console.log(`phone-test: ok (first frame after ${firstFrameMs} ms, screenshot ${shot})`);
} catch (e) {
  failed = true;
  console.error('phone-test: FAILED:', e.message);
} finally {
  await browser.close();
  server.kill();
}
process.exit(failed ? 1 : 0);
