#!/usr/bin/env node
// Loads the browser build from loopback in Debian's chromium emulating a phone held landscape
// (touch, 844 x 390, device pixel ratio 3), waits for the first frame, takes a screenshot and checks
// it shows a picture (not one flat colour), taps a button of the interface showcase and checks the
// game saw the tap as a touch, then turns to another screen size and checks the canvas follows.
// The render smoke scene is checked for a picture too; then from the title screen (the statement
// accepted, the start button tapped) into the battle, where a card is played by taps and two fingers
// zoom the map within its bounds.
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

const DPR = 3;

// Colour statistics of a PNG, decoded by the browser itself: distinct colours on a sampling grid,
// the share of the most common one, and whether the right column and bottom row hold anything but
// black (a drawable smaller than the canvas leaves those empty).
async function pictureStats(page, png) {
  return page.evaluate(async b64 => {
    const blob = await (await fetch('data:image/png;base64,' + b64)).blob();
    const bmp = await createImageBitmap(blob);
    const c = new OffscreenCanvas(bmp.width, bmp.height);
    const g = c.getContext('2d');
    g.drawImage(bmp, 0, 0);
    const { data, width, height } = g.getImageData(0, 0, bmp.width, bmp.height);
    const at = (x, y) => { const i = (y * width + x) * 4; return (data[i] << 16) | (data[i + 1] << 8) | data[i + 2]; };
    const counts = new Map();
    let samples = 0;
    for (let y = 0; y < height; y += 5) for (let x = 0; x < width; x += 5) {
      const k = at(x, y); counts.set(k, (counts.get(k) || 0) + 1); ++samples;
    }
    let edgeLit = 0;
    for (let y = 0; y < height; ++y) if (at(width - 1, y) !== 0) ++edgeLit;
    for (let x = 0; x < width; ++x) if (at(x, height - 1) !== 0) ++edgeLit;
    return { width, height, distinct: counts.size, dominant: Math.max(...counts.values()) / samples,
             edgeLit: edgeLit / (width + height) };
  }, png.toString('base64'));
}

function checkPicture(st, what) {
  if (st.distinct < 64 || st.dominant > 0.9)
    throw new Error(`${what}: the screenshot is (nearly) one flat colour: ${st.distinct} colours, the commonest covers ${Math.round(st.dominant * 100)}%`);
  if (st.edgeLit < 0.99)
    throw new Error(`${what}: the frame does not reach the canvas edges (${Math.round(st.edgeLit * 100)}% of the right and bottom edge drawn)`);
}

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
    while (Date.now() < end) {
      if (logs.some(pred)) return;
      const crash = logs.find(l => l.startsWith('pageerror:'));
      if (crash) throw new Error(`the page failed while waiting for ${what}: ${crash}`);
      await page.waitForTimeout(100);
    }
    throw new Error(`timed out waiting for ${what}; console said:\n` + logs.slice(-30).join('\n'));
  };
  await waitFor(l => l.includes('first frame'), 'the first frame', 60000);
  const firstFrameMs = Date.now() - t0;
  await page.waitForTimeout(500);
  const canvasSize = () => page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  checkPicture(await pictureStats(page, await page.screenshot({ path: shot })), 'UiShowcase');
  // The canvas must be drawn at device resolution.
  let size = await canvasSize();
  if (size[0] !== 844 * DPR || size[1] !== 390 * DPR) throw new Error(`canvas is ${size}, expected ${844 * DPR}x${390 * DPR}`);
  // The showcase logs where its test button sits, in drawable pixels from the top-left.
  const line = logs.find(l => l.includes('UiShowcase: test button at'));
  if (!line) throw new Error('the showcase did not report its test button');
  const [, x, y] = line.match(/at ([\d.]+) ([\d.]+)/);
  // A touch the browser cancels (the system took the gesture) must not press the button.
  const cdp = await context.newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: Number(x) / DPR, y: Number(y) / DPR }] });
  await page.waitForTimeout(200);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchCancel', touchPoints: [] });
  await page.waitForTimeout(300);
  if (logs.some(l => l.includes('UiShowcase: button clicked'))) throw new Error('a cancelled touch clicked the button');
  await page.touchscreen.tap(Number(x) / DPR, Number(y) / DPR);
  await waitFor(l => l.includes('UiShowcase: button clicked'), 'the tap to reach the game', 10000);
  // It must have come as a finger, not as a mouse the browser or SDL made up from it.
  if (!logs.some(l => l.includes('Input: first touch'))) throw new Error('the tap did not reach the game as a touch');
  const mouse = logs.find(l => l.includes('Input: first mouse press'));
  if (mouse) throw new Error(`the tap also reached the game as a mouse: ${mouse}`);
  // A pinch on the background: two fingers reach the game at once, each with its own id.
  const pts = (d) => [{ x: 420 - d, y: 40, id: 7 }, { x: 420 + d, y: 40, id: 9 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: pts(20) });
  for (const d of [40, 60, 80]) { await page.waitForTimeout(50); await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: pts(d) }); }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await waitFor(l => l.includes('Input: 2 touches at once'), 'a pinch to reach the game as two touches', 5000);
  const pinch = logs.find(l => l.includes('Input: 2 touches at once'));
  if (!/touch ids (\d+) (\d+)\)/.test(pinch) || new Set(pinch.match(/touch ids (\d+) (\d+)/).slice(1)).size !== 2)
    throw new Error(`the two fingers did not get two ids: ${pinch}`);
  // A tap is the gesture that lets the page's sound start.
  await page.waitForTimeout(300);
  const audio = await page.evaluate(() => window.breadfrontAudioStates());
  if (!audio.length || audio.some(s => s !== 'running')) throw new Error(`sound is not running after a tap: ${JSON.stringify(audio)}`);

  // Another phone, or the same one after a turn: the canvas and the frame follow the new size.
  await page.setViewportSize({ width: 740, height: 360 });
  await page.waitForTimeout(700);
  size = await canvasSize();
  if (size[0] !== 740 * DPR || size[1] !== 360 * DPR) throw new Error(`after resizing the canvas is ${size}, expected ${740 * DPR}x${360 * DPR}`);
  checkPicture(await pictureStats(page, await page.screenshot({ path: shot.replace(/\.png$/, '') + '-resized.png' })), 'UiShowcase after resizing');
  const clicks = logs.filter(l => l.includes('UiShowcase: button clicked')).length;
  if (clicks !== 1) throw new Error(`one tap clicked the button ${clicks} times`);

  // Phones take WebGL contexts away (memory pressure, background); once the browser gives it back
  // the game must draw again, not stay blank.
  const lost = await page.evaluate(() => {
    const ext = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
    if (!ext) return false;
    ext.loseContext();
    setTimeout(() => ext.restoreContext(), 300);
    return true;
  });
  if (!lost) throw new Error('this chromium cannot simulate a lost WebGL context');
  await waitFor(l => l.includes('WebGL context is back'), 'the WebGL context to come back', 10000);
  await page.waitForTimeout(700);
  checkPicture(await pictureStats(page, await page.screenshot({ path: shot.replace(/\.png$/, '') + '-restored.png' })), 'UiShowcase after a lost WebGL context');

  // Preferences outlive a reload: a file in SDL's preference folder is still there afterwards.
  // (SDL's folder for this game; the showcase itself keeps no preferences, so the folder is made.)
  const dir = '/libsdl/breadfront/breadfront/';
  const saved = await page.evaluate(d => new Promise(resolve => {
    Module.FS.mkdirTree(d);
    Module.FS.writeFile(d + 'phone-test-probe', 'kept');
    window.breadfrontPersist(ok => resolve(ok));
  }), dir);
  if (!saved) throw new Error('the preference folder could not be saved to IndexedDB');
  logs.length = 0;
  await page.reload();
  await waitFor(l => l.includes('first frame'), 'the first frame after a reload', 60000);
  const kept = await page.evaluate(d => { try { return Module.FS.readFile(d + 'phone-test-probe', { encoding: 'utf8' }); } catch (e) { return null; } }, dir);
  if (kept !== 'kept') throw new Error(`a file in the preference folder ${dir} did not survive a reload`);

  // The render smoke scene draws sprites, shapes and text without any interface.
  const smoke = await context.newPage();
  const smokeLogs = [];
  smoke.on('console', m => { smokeLogs.push(m.text()); if (process.env.VERBOSE) console.log('[smoke]', m.text()); });
  smoke.on('pageerror', e => { smokeLogs.push('pageerror: ' + e.message); console.error('pageerror:', e.message); });
  await smoke.goto(url + '?args=--scene%20RenderSmoke');
  const end = Date.now() + 60000;
  while (!smokeLogs.some(l => l.includes('first frame'))) {
    if (Date.now() > end) throw new Error('RenderSmoke: no first frame; console said:\n' + smokeLogs.slice(-30).join('\n'));
    await smoke.waitForTimeout(100);
  }
  await smoke.waitForTimeout(500);
  checkPicture(await pictureStats(smoke, await smoke.screenshot({ path: shot.replace(/\.png$/, '') + '-smoke.png' })), 'RenderSmoke');
  // A card played with a finger in the battle: a tap on a deck card, on the start button, on the
  // hand card and on a cell. The script only makes the game log where those are (drawable pixels
  // from the top-left); the game's own line says where the ally went and what the bread did.
  // The other pages go first: three software-rendered pages at once leave the battle a few frames.
  await smoke.close();
  await page.close();
  const battle = await context.newPage();
  const battleLogs = [];
  battle.on('console', m => { battleLogs.push(m.text()); if (process.env.VERBOSE) console.log('[battle]', m.text()); });
  battle.on('pageerror', e => { battleLogs.push('pageerror: ' + e.message); console.error('pageerror:', e.message); });
  // The game as a player meets it: the title screen first (with the first run's statement), a tap
  // on 同意 and one on 开始游戏 lead into the battle; the script's clock starts with the battle.
  await battle.goto(url + '?args=' + encodeURIComponent('--scene HomeScene --script /examples/locate_first_play.json'));
  const battleWait = async (text, what, ms) => {
    const end = Date.now() + ms;
    while (!battleLogs.some(l => l.includes(text))) {
      const crash = battleLogs.find(l => l.startsWith('pageerror:'));
      if (crash) throw new Error(`the battle page failed while waiting for ${what}: ${crash}`);
      if (Date.now() > end) throw new Error(`battle: timed out waiting for ${what}; console said:\n` + battleLogs.slice(-30).join('\n'));
      await battle.waitForTimeout(100);
    }
  };
  const battlePoint = (what) => {
    const line = battleLogs.filter(l => l.includes(`BattleScript: ${what} at`)).pop();
    const [, x, y] = line.match(/at ([\d.]+) ([\d.]+)/);
    return [Number(x) / DPR, Number(y) / DPR];
  };
  await battle.bringToFront();
  // The title's canvas matches the screen height at a reference of 1920 x 1080: a point (x, y) of it,
  // from the centre with y up, is at these page coordinates.
  const titlePoint = (x, y) => [844 / 2 + x * 390 / 1080, 390 / 2 - y * 390 / 1080];
  await battleWait('HomeScene: scene built', 'the title screen', 150000);
  await battle.waitForTimeout(1500);
  await battle.screenshot({ path: shot.replace(/\.png$/, '') + '-title.png' });
  await battle.touchscreen.tap(...titlePoint(230, -260));  // 同意, the statement's confirm button
  await battle.waitForTimeout(1200);
  if (!battleLogs.some(l => l.includes('标题画面就绪')))
    await battleWait('标题画面就绪', 'the title to be ready once the statement is accepted', 30000);
  await battle.waitForTimeout(1500);
  await battle.screenshot({ path: shot.replace(/\.png$/, '') + '-title-ready.png' });
  await battle.touchscreen.tap(...titlePoint(0, -400));    // 开始游戏
  await battleWait('已切换到场景 GameScene', 'the tap on the start button to lead into the battle', 60000);
  await battleWait('BattleScript: start button at', 'the battle to report its start button', 150000);
  await battle.touchscreen.tap(...battlePoint('deck card Baker_A1'));
  await battle.waitForTimeout(800);
  await battle.touchscreen.tap(...battlePoint('start button'));
  // The script's clock counts frame time, which a slow software-rendered page clamps: allow for it.
  await battleWait('BattleScript: cell 2 5 at', 'the battle to report the hand card and the cell', 150000);
  await battle.touchscreen.tap(...battlePoint('hand card Baker_A1'));
  await battle.waitForTimeout(400);
  await battle.touchscreen.tap(...battlePoint('cell 2 5'));
  await battleWait('BattleScript: placed ', 'the card to be placed', 30000);
  const placed = battleLogs.find(l => l.includes('BattleScript: placed '));
  if (!placed.includes('placed Baker_A1 on cell 2 5 for 50, bread 50 -> 0'))
    throw new Error(`the tapped card went elsewhere or cost something else: ${placed}`);
  await battle.screenshot({ path: shot.replace(/\.png$/, '') + '-battle.png' });

  // Two fingers on the map: spreading them zooms in, pinching them together zooms out, and however
  // far they go the camera stays within its sizes (2 to 10).
  const battleCdp = await context.newCDPSession(battle);
  const pinchMap = async (from, to) => {
    const pts = d => [{ x: 550 - d, y: 250, id: 3 }, { x: 550 + d, y: 250, id: 4 }];
    await battleCdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: pts(from) });
    for (let i = 1; i <= 8; ++i) {
      await battle.waitForTimeout(60);
      await battleCdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: pts(from + (to - from) * i / 8) });
    }
    await battle.waitForTimeout(60);
    await battleCdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    const before = battleLogs.filter(l => l.includes('双指缩放结束')).length;
    const end = Date.now() + 15000;
    while (battleLogs.filter(l => l.includes('双指缩放结束')).length <= before) {
      if (Date.now() > end) throw new Error('battle: a pinch on the map was not seen as one:\n' + battleLogs.slice(-20).join('\n'));
      await battle.waitForTimeout(100);
    }
    const line = battleLogs.filter(l => l.includes('双指缩放结束')).pop();
    return Number(line.match(/镜头大小 ([\d.]+)/)[1]);
  };
  await battle.waitForTimeout(500);
  const zoomedIn = await pinchMap(20, 270);
  const zoomedOut = await pinchMap(270, 5);
  const wider = await pinchMap(270, 5);
  if (!(zoomedIn >= 2 && zoomedIn < 5.5)) throw new Error(`spreading two fingers left the camera at size ${zoomedIn}, not zoomed in within 2..5.5`);
  if (!(zoomedOut > zoomedIn && wider >= zoomedOut && wider <= 10))
    throw new Error(`pinching two fingers together left the camera at ${zoomedOut} then ${wider}, not zoomed out within ${zoomedIn}..10`);
  await battle.screenshot({ path: shot.replace(/\.png$/, '') + '-pinched.png' });
  console.log(`phone-test: pinch zoomed the camera to ${zoomedIn}, then out to ${zoomedOut} and ${wider}`);

  const errors = [...logs, ...smokeLogs, ...battleLogs].filter(l => /pageerror|\[error\]/.test(l));
  if (errors.length) throw new Error('the page reported errors:\n' + errors.join('\n'));
  console.log(`phone-test: ok (first frame after ${firstFrameMs} ms, screenshots ${shot} and beside it)`);
} catch (e) {
  failed = true;
  console.error('phone-test: FAILED:', e.message);
} finally {
  await browser.close();
  server.kill();
}
process.exit(failed ? 1 : 0);
