// The browser build in the system's Chromium: the title sequence and the menu as the headless
// program draws them, pixel for pixel, a game's status panel, a game the autoplay finishes
// entering the record table kept in the browser's storage, the table screen after a reload
// showing it, the language switch, the kept replays downloaded and checked, a window's replay
// watched, and no console errors on the way.
// Usage: node browser_test.mjs SITE_DIR ZELMARO SOURCE_DIR
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {launchBrowser, serve} from './site.mjs';

const [site, zelmaro, sourceDir] = process.argv.slice(2);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zelmaro-web-test-'));
let failures = 0;
const fail = (message) => {
  console.log(`FAIL: ${message}`);
  ++failures;
};

// The headless program's snapshots of SCRIPT's moments, made in work/NAME/ with TABLE as its
// record file and the given further options; they are served under /ref/NAME/.
function headlessSnapshots(name, table, script, options = []) {
  const folder = path.join(work, name);
  fs.mkdirSync(folder);
  fs.writeFileSync(path.join(folder, 'TOP10.TBL'), table);
  fs.writeFileSync(path.join(folder, 'script.txt'), script);
  execFileSync(zelmaro, ['--headless', '--script', 'script.txt', ...options], {cwd: folder});
}

const shippedTable = fs.readFileSync(path.join(sourceDir, 'data/TOP10.TBL'));
// The credits card, the title picture waiting for its key, the fresh menu, and the first level
// while its start tune plays (steps 0, a full tank, 3 mowers).
headlessSnapshots('title', shippedTable, `1.0 snapshot credits.png
6.0 snapshot picture.png
7.0 key enter
7.5 snapshot menu.png
8.0 key enter
9.0 snapshot level.png
9.1 quit
`);

const {server, url} = await serve({'/': site, '/ref/': work});
const browser = await launchBrowser();
const page = await browser.newPage();
await page.setViewport({width: 1000, height: 800});
const consoleErrors = [];
page.on('console', (message) => {
  if (message.type() === 'error') consoleErrors.push(message.text());
});
page.on('pageerror', (error) => consoleErrors.push(error.message));

const FULL = null;
const STATUS_PANEL = [0, 0, 640, 40];          // x, y, width, height
const RECORD_WINDOW = [163, 50, 338, 284];     // the table's window, frame included

// Whether the canvas shows the reference picture (within the region, or whole), every pixel.
function shows(reference, region) {
  const picture = window.references[reference];
  const canvas = document.getElementById('screen');
  if (canvas.width !== picture.width || canvas.height !== picture.height) return false;
  const [x, y, width, height] = region || [0, 0, picture.width, picture.height];
  const shown = canvas.getContext('2d').getImageData(x, y, width, height).data;
  for (let row = 0; row < height; ++row) {
    for (let column = 0; column < width; ++column) {
      const at = (row * width + column) * 4, from = ((y + row) * picture.width + x + column) * 4;
      for (let channel = 0; channel < 3; ++channel)
        if (shown[at + channel] !== picture.data[from + channel]) return false;
    }
  }
  return true;
}

// Decodes a reference PNG in the page, through the browser's own decoder.
async function loadReference(reference) {
  await page.evaluate(async (source) => {
    const image = new Image();
    image.src = source;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    window.references = window.references || {};
    window.references[source] = context.getImageData(0, 0, image.width, image.height);
  }, reference);
}

// Waits until the canvas shows the reference; false (and the canvas kept as NAME_shown.png)
// when it does not within `seconds`.
async function waitForPicture(reference, region, seconds) {
  await loadReference(reference);
  try {
    await page.waitForFunction(shows, {polling: 10, timeout: seconds * 1000}, reference, region);
    return true;
  } catch {
    const shown = await page.evaluate(() => document.getElementById('screen').toDataURL());
    fs.writeFileSync(path.join(work, path.basename(reference, '.png') + '_shown.png'), Buffer.from(shown.split(',')[1], 'base64'));
    return false;
  }
}

async function check(what, reference, region, seconds) {
  const ok = await waitForPicture(reference, region, seconds);
  if (!ok) fail(`${what}: the canvas never showed ${reference}${region ? ` in ${region}` : ''}`);
  return ok;
}

// The record table as the browser stores it (IDBFS keeps each file under its path), or null.
async function storedTable() {
  const bytes = await page.evaluate(() => new Promise((resolve) => {
    const request = indexedDB.open('/data');
    request.onerror = () => resolve(null);
    request.onsuccess = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) return resolve(null);
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/data/TOP10.TBL');
      get.onsuccess = () => {
        db.close();
        resolve(get.result ? Array.from(get.result.contents) : null);
      };
      get.onerror = () => resolve(null);
    };
  }));
  return bytes && Buffer.from(bytes);
}

const canvasPicture = () => page.evaluate(() => document.getElementById('screen').toDataURL());
const sleep = (seconds) => new Promise((resolve) => setTimeout(resolve, seconds * 1000));

// A page that loses the focus holds the mower (four steps a second on the first field), as the
// Pause key does: a key, once the focus is back, lets it go on.
async function checkFocusPause() {
  await sleep(2);   // the start tune is over and the mower runs
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  await sleep(0.5);
  const held = await canvasPicture();
  await sleep(1.5);
  if (await canvasPicture() !== held) fail('the mower ran on while the page had no focus');
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await page.keyboard.press('Space');
  await sleep(1);
  if (await canvasPicture() === held) fail('the mower did not go on when the page had the focus again');
}

// The title sequence, the menu and a game, in real time.
await page.goto(url);
// The view shows every screen in one 4:3 frame: the 320x200 card as the 640x480 picture.
const viewShape = () => page.evaluate(() => {
  const view = document.getElementById('view');
  return view.getBoundingClientRect().width / view.getBoundingClientRect().height;
});
if (await check('credits card', '/ref/title/credits.png', FULL, 3)) {
  const shape = await viewShape();
  if (Math.abs(shape - 4 / 3) > 0.01) fail(`credits card: the view is ${shape.toFixed(3)} wide for 1 high, not 4:3`);
}
if (await check('title picture', '/ref/title/picture.png', FULL, 10)) {
  const shape = await viewShape();
  if (Math.abs(shape - 4 / 3) > 0.01) fail(`title picture: the view is ${shape.toFixed(3)} wide for 1 high, not 4:3`);
  await page.keyboard.press('Enter');
  if (await check('Enter after the title', '/ref/title/menu.png', FULL, 3)) {
    await page.keyboard.press('Enter');
    if (await check('the first level', '/ref/title/level.png', STATUS_PANEL, 3)) await checkFocusPause();
  }
}
const seeded = await storedTable();
if (!seeded || !seeded.equals(shippedTable)) fail('the first visit did not store the shipped table');

// The autoplay, on a clock ten times as fast, until a finished game has entered the table and
// the table is in the browser's storage (a game in ten meets a field that cannot be finished;
// the autoplay then plays on).
const AUTOPLAY_NAME = Buffer.from([0x80, 0xa2, 0xe2, 0xae, 0xac, 0xa0, 0xe2]);   // "Автомат"
await page.goto(url + '?autoplay&speed=10');
let table = null;
for (const deadline = Date.now() + 300e3; Date.now() < deadline;) {
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const stored = await storedTable();
  if (stored && stored.includes(AUTOPLAY_NAME)) {
    table = stored;
    break;
  }
}
if (!table) fail('no game of the autoplay entered the stored table within 300 s');

// After a reload the table screen shows it: a game lost four times (the mower runs into the
// edge by itself; a blank takes each box away) ends on the table screen, compared with the
// headless program's on the stored file.
if (table) {
  headlessSnapshots('table', table, `0.1 key space
0.5 key enter
8 key space
16 key space
24 key space
32 key space
40 key space
44 snapshot table.png
44.1 quit
`);
  await page.goto(url + '?speed=10');
  await loadReference('/ref/table/table.png');
  await loadReference('/ref/title/menu.png');
  let stage = 'title', seen = false;
  for (const deadline = Date.now() + 60e3; Date.now() < deadline && !seen;) {
    if (stage === 'title' && await page.evaluate(shows, '/ref/title/menu.png', FULL)) {
      await page.keyboard.press('Enter');
      stage = 'game';
    } else if (stage === 'game' && await page.evaluate(shows, '/ref/table/table.png', RECORD_WINDOW)) {
      seen = true;
    } else {
      await page.keyboard.press('Space');
    }
    await new Promise((resolve) => setTimeout(resolve, 300));
  }
  if (!seen) {
    fail('after the reload, the table screen of a lost game does not show the stored table');
    await waitForPicture('/ref/table/table.png', RECORD_WINDOW, 0);
  }
}

// Downloads go to work/downloads: the table as stored, and F12's picture of the canvas.
const downloads = path.join(work, 'downloads');
fs.mkdirSync(downloads);
const cdp = await page.createCDPSession();
await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
async function downloaded(pattern) {
  for (let i = 0; i < 50; ++i) {
    const name = fs.readdirSync(downloads).find((file) => pattern.test(file));
    if (name) return fs.readFileSync(path.join(downloads, name));
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return null;
}
const stored = await storedTable();
await page.click('#download-records');
const download = await downloaded(/^TOP10\.TBL$/);
if (!download || !stored || !download.equals(stored)) fail('the downloaded TOP10.TBL is not the stored table');
await page.keyboard.press('F12');
const screenshot = await downloaded(/^zelmaro-\d{8}-\d{6}\.png$/);
if (!screenshot) {
  fail('F12 downloaded no screenshot');
} else {
  fs.writeFileSync(path.join(work, 'screenshot.png'), screenshot);
  await loadReference('/ref/screenshot.png');
  if (!await page.evaluate(shows, '/ref/screenshot.png', FULL)) fail('the F12 screenshot is not the canvas');
}

// The replays the browser kept: the newest, a game the autoplay played here, downloaded from the
// page's list and checked by the native program; then a replay made in the window, taken from
// the player, watched with the speed in the title, ends on the recorded last picture.
await page.click('#replays summary');
await page.waitForSelector('#replay-list a', {timeout: 5000}).catch(() => {});   // listed on the toggle event
const replayNames = await page.$$eval('#replay-list a', (links) => links.map((link) => link.textContent));
if (!replayNames.length) fail('the page lists no kept replay after the autoplay\'s games');
await page.click('#replay-list button');
const keptReplay = await downloaded(/^game-\d{8}-\d{6}-\d{3}\.replay$/);
if (!keptReplay) {
  fail('no kept replay was downloaded');
} else {
  fs.writeFileSync(path.join(work, 'browser.replay'), keptReplay);
  try {
    execFileSync(zelmaro, ['--verify', path.join(work, 'browser.replay')]);
  } catch (error) {
    fail(`the browser's replay does not verify: ${error.stdout}`);
  }
}
const titled = (text, timeout) => page.waitForFunction((want) => document.title === want, {timeout}, text)
  .then(() => true, () => false);
fs.copyFileSync(path.join(sourceDir, 'tests/replays/losses.png'), path.join(work, 'losses.png'));
await Promise.all([page.waitForNavigation(),
  (await page.$('#upload-replay')).uploadFile(path.join(sourceDir, 'tests/replays/losses.replay'))])
  .catch(() => fail('taking a replay did not start it'));
if (!await titled('ZELMARO \u2014 replay', 10e3)) fail(`watching a replay, the title is "${await page.title()}"`);
await page.keyboard.press('ArrowRight');
if (!await titled('ZELMARO \u2014 replay 2\u00d7', 5e3)) fail(`after Right the title is "${await page.title()}"`);
await page.keyboard.press('ArrowRight');
await page.keyboard.press('ArrowRight');
if (!await titled('ZELMARO \u2014 replay ended: total 0', 60e3)) fail(`at the end the title is "${await page.title()}"`);
await loadReference('/ref/losses.png');
if (!await page.evaluate(shows, '/ref/losses.png', FULL)) fail('the watched replay did not end on its last picture');
// On a phone, by touch: the list opens and a kept game plays.
await page.setViewport({width: 390, height: 844, isMobile: true, hasTouch: true});
await page.goto(url);
await page.tap('#replays summary');
if (!await page.waitForSelector('#replay-list a', {timeout: 5000}).catch(() => null)) {
  fail('on a phone the page lists no kept replay');
} else {
  await Promise.all([page.waitForNavigation(), page.tap('#replay-list a')]).catch(() => fail('a tap did not start the replay'));
  if (!await titled('ZELMARO \u2014 replay', 10e3)) fail(`on a phone, watching a replay, the title is "${await page.title()}"`);
}
await page.setViewport({width: 1000, height: 800});
await page.goto(url);

// An upload the game could not read leaves the table; a good one replaces it (and the page
// starts again with it).
const upload = async (bytes) => {
  const file = path.join(work, 'upload.tbl');
  fs.writeFileSync(file, bytes);
  await (await page.$('#upload-records')).uploadFile(file);
};
await upload('not a table\r\n');
await page.waitForFunction(() => /not a record table/.test(document.getElementById('notice').textContent), {timeout: 5000})
  .catch(() => fail('a bad upload got no notice'));
if (!(await storedTable())?.equals(stored)) fail('a bad upload changed the stored table');
await Promise.all([page.waitForNavigation(), upload(shippedTable)]).catch(() => fail('a good upload did not restart the page'));
if (!(await storedTable())?.equals(shippedTable)) fail('the uploaded table was not stored');

// The language switch: English starts the program again in English and a reload keeps it; at a
// phone's size, with touch, the switch is on the page and Russian brings the Russian menu back.
headlessSnapshots('english', shippedTable, `6.0 snapshot picture.png
7.0 key enter
7.5 snapshot menu.png
7.6 quit
`, ['--lang', 'en']);
async function chooseLanguage(language) {
  await Promise.all([page.waitForNavigation(), page.select('#language', language)])
    .catch(() => fail(`choosing ${language} did not start the program again`));
}
// The title picture, then Enter and the menu.
async function checkTitleAndMenu(what, name) {
  if (await check(`${what}: the title picture`, `/ref/${name}/picture.png`, FULL, 10)) {
    await page.keyboard.press('Enter');
    await check(`${what}: the menu`, `/ref/${name}/menu.png`, FULL, 3);
  }
}
await page.goto(url + '?speed=10');
await chooseLanguage('en');
await checkTitleAndMenu('English chosen', 'english');
await page.reload();
await checkTitleAndMenu('English after a reload', 'english');
if (await page.$eval('#language', (select) => select.value) !== 'en') fail('the switch does not show English after a reload');
await page.setViewport({width: 390, height: 844, isMobile: true, hasTouch: true});
await page.reload();
const switchBox = await (await page.$('#language')).boundingBox();
if (!switchBox || switchBox.x < 0 || switchBox.y < 0 || switchBox.x + switchBox.width > 390 || switchBox.y + switchBox.height > 844) {
  fail(`at a phone's size the language switch lies off the page: ${JSON.stringify(switchBox)}`);
}
await page.tap('#language');
await chooseLanguage('ru');
await checkTitleAndMenu('Russian chosen on a phone', 'title');
await page.setViewport({width: 1000, height: 800});

if (consoleErrors.length) fail(`console errors:\n  ${consoleErrors.join('\n  ')}`);
await browser.close();
server.close();
if (failures) {
  console.log(`browser test: ${failures} failed; pictures in ${work}`);
  process.exit(1);
}
fs.rmSync(work, {recursive: true, force: true});
console.log('browser test: all checks passed');
