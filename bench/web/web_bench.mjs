// Benchmarks of the browser build (not tests): the size of the site's files after gzip -9 (as a
// server would send them compressed), the time from the start of the page load to the first
// card on the canvas (a first visit each time, in a fresh browser context), and the processor
// share of the page's main thread (and of all Chromium's processes) while the main menu waits
// for a key with no gamepad connected. Goals: at most 256 KB, 200 ms and 0.5 % of one core.
// Usage: node bench/web/web_bench.mjs [SITE_DIR]  (after scripts/web --build-only and the
// browser test's npm ci, whose puppeteer-core it uses)
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import zlib from 'node:zlib';
import {launchBrowser, serve} from '../../tests/web/site.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.argv[2] || path.join(root, 'build-web/site');
const LOADS = 5;
const MENU_SECONDS = 20;

// The site's files, without the compressed copies the build writes beside them.
const files = fs.readdirSync(site).filter((name) => !/\.(gz|br)$/.test(name) && fs.statSync(path.join(site, name)).isFile()).sort();
const gzipped = files.map((name) => [name, zlib.gzipSync(fs.readFileSync(path.join(site, name)), {level: 9}).length]);
const total = gzipped.reduce((sum, [, size]) => sum + size, 0);
console.log(`size after gzip -9: ${(total / 1000).toFixed(1)} KB in all (goal 256 KB): ` +
            gzipped.map(([name, size]) => `${name} ${size} B`).join(', '));

const {server, url} = await serve({'/': site});
const browser = await launchBrowser();

// The first card: the 320 × 200 screen with some of its caption drawn.
const firstCard = () => {
  const canvas = document.getElementById('screen');
  if (canvas.width !== 320) return false;
  const data = canvas.getContext('2d').getImageData(0, 0, 320, 200).data;
  for (let i = 0; i < data.length; i += 4) if (data[i] || data[i + 1] || data[i + 2]) return performance.now();
  return false;
};
const times = [];
for (let i = 0; i < LOADS; ++i) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(url, {waitUntil: 'domcontentloaded'});
  times.push(await (await page.waitForFunction(firstCard, {polling: 2, timeout: 10000})).jsonValue());
  await context.close();
}
times.sort((a, b) => a - b);
console.log(`first card: median ${times[LOADS >> 1].toFixed(0)} ms after the page load began ` +
            `(${times.map((t) => t.toFixed(0)).join(', ')} ms; goal 200 ms)`);

// Processor time (user + system, in clock ticks of 1/100 s) of the browser and all processes
// below it.
function browserTicks(rootPid) {
  const parents = new Map(), ticks = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(entry), Number(fields[1]));
      ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
    } catch {
      // gone meanwhile
    }
  }
  let sum = 0;
  for (const [pid, count] of ticks) {
    for (let p = pid; p > 1; p = parents.get(p) || 0) {
      if (p === rootPid) {
        sum += count;
        break;
      }
    }
  }
  return sum;
}
const page = await browser.newPage();
await page.goto(url);
await page.waitForFunction(() => document.getElementById('screen').width === 640, {timeout: 15000});
await page.keyboard.press('Enter');   // the title ends on a key; the key also starts the sound
// The service worker's first filling of its cache is over before the menu is measured.
await page.evaluate(() => navigator.serviceWorker && navigator.serviceWorker.ready);
await new Promise((resolve) => setTimeout(resolve, 2000));
const pid = browser.process().pid;
const before = browserTicks(pid), metricsBefore = await page.metrics();
await new Promise((resolve) => setTimeout(resolve, MENU_SECONDS * 1000));
const share = (browserTicks(pid) - before) / MENU_SECONDS;   // ticks per second = % of a core
const pageShare = ((await page.metrics()).TaskDuration - metricsBefore.TaskDuration) / MENU_SECONDS * 100;
console.log(`main menu: Chromium takes ${share.toFixed(1)} % of one core, the page's own thread ` +
            `${pageShare.toFixed(2)} % (goal 0.5 %)`);
await browser.close();
server.close();
