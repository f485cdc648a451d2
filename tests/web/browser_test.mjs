// The browser build in the system's Chromium: the title sequence and the menu as the headless
// program draws them, pixel for pixel, a game's status panel, the pause overlay, a game the
// autoplay finishes entering the record table kept in the browser's storage under a name typed
// into the page's name field, the table screen after a reload showing it, the keys the page
// leaves to the browser, uploads that cannot break the game, a damaged store repaired, a phone
// playing by taps and swipes, a page that fits every size, a gamepad, play offline, the language switch,
// the kept replays downloaded and checked, a window's replay watched, the page's own controls
// (page_checks.mjs), and no console errors on the way.
// Usage: node browser_test.mjs SITE_DIR ZELMARO SOURCE_DIR
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {checkPage} from './page_checks.mjs';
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
// The credits card, the title picture waiting for its key, the fresh menu, its mark one down,
// and the first level while its start tune plays (steps 0, a full tank, 3 mowers).
headlessSnapshots('title', shippedTable, `1.0 snapshot credits.png
6.0 snapshot picture.png
7.0 key enter
7.5 snapshot menu.png
7.6 key down
7.8 snapshot menu-down.png
7.9 key up
8.0 key enter
9.0 snapshot level.png
9.1 quit
`);

const {server, url} = await serve({'/': site, '/ref/': work});
const browser = await launchBrowser();
const page = await browser.newPage();
await page.setViewport({width: 1000, height: 800});
const consoleErrors = [];
const consoleTexts = [];   // every line, the program's standard error among them
page.on('console', (message) => {
  consoleTexts.push(message.text());
  if (message.type() === 'error') consoleErrors.push(message.text());
});
page.on('pageerror', (error) => consoleErrors.push(error.message));
// What the program shows, as the page is told it.
await page.evaluateOnNewDocument(() => document.addEventListener('zelmaro-context', (event) => {
  window.showing = event.detail.showing;
}));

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

// Decodes a reference PNG in the page, through the browser's own decoder; it is known by its
// address, or by the name given for a picture handed over as data.
async function loadReference(reference, source = reference) {
  await page.evaluate(async (reference, source) => {
    const image = new Image();
    image.src = source;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    window.references = window.references || {};
    window.references[reference] = context.getImageData(0, 0, image.width, image.height);
  }, reference, source);
}

// Waits until the canvas shows the reference; false (and the canvas kept as NAME_shown.png)
// when it does not within `seconds`.
async function waitForPicture(reference, region, seconds, source = reference) {
  await loadReference(reference, source);
  try {
    await page.waitForFunction(shows, {polling: 10, timeout: seconds * 1000}, reference, region);
    return true;
  } catch {
    const shown = await page.evaluate(() => document.getElementById('screen').toDataURL());
    fs.writeFileSync(path.join(work, path.basename(reference, '.png') + '_shown.png'), Buffer.from(shown.split(',')[1], 'base64'));
    return false;
  }
}

async function check(what, reference, region, seconds, source = reference) {
  const ok = await waitForPicture(reference, region, seconds, source);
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
  if (!await pauseShown()) fail('no pause overlay and title while the page had no focus');
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await page.keyboard.press('Space');
  await sleep(1);
  if (await canvasPicture() === held) fail('the mower did not go on when the page had the focus again');
  if (!await pauseShown(false)) fail('the pause overlay stayed after the key that ended the pause');
}

// Whether the page comes to show the pause (overlay and tab title) as `expected` within three
// seconds.
async function pauseShown(expected = true) {
  for (let i = 0; i < 30; ++i) {
    const [overlay, title] = await page.evaluate(() => [!document.getElementById('paused').hidden, document.title]);
    if (overlay === expected && title === (expected ? 'Zelmaro — paused' : 'Zelmaro')) return true;
    await sleep(0.1);
  }
  return false;
}

const lostMower = () => {   // the message box of a lost mower, across the middle of the field
  const data = document.getElementById('screen').getContext('2d').getImageData(200, 275, 251, 1).data;
  for (let i = 0; i < data.length; i += 40) if (data[i] !== 170 || data[i + 1] !== 170 || data[i + 2] !== 170) return false;
  return true;
};

// A hidden tab holds play with the overlay; a key, or a tap on the picture, lets it go on.
async function checkHiddenTabPause() {
  const hide = (hidden) => page.evaluate((hidden) => {
    if (hidden) Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});
    else delete document.visibilityState;
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  for (const [how, goOn] of [['a key', () => page.keyboard.press('Space')], ['a tap', () => page.click('#view')]]) {
    // A mower lost on a stone or the ring waits for its key instead, and the next one for an
    // arrow to set off.
    let paused = false;
    for (let attempt = 0; attempt < 5 && !paused; ++attempt) {
      const waiting = () => page.evaluate(`window.showing !== 'play' || (${lostMower.toString()})()`);
      for (let i = 0; i < 10 && await waiting(); ++i) {
        await page.keyboard.press(await page.evaluate(lostMower) ? 'Space' : 'ArrowRight');
        await sleep(0.3);
      }
      await hide(true);
      paused = await pauseShown();
      if (!paused) await hide(false);
    }
    if (!paused) {
      fail(`no pause overlay and title after the tab was hidden (to be ended by ${how})`);
      continue;
    }
    await hide(false);
    await goOn();
    if (!await pauseShown(false)) {
      const state = await page.evaluate(() => [window.showing, document.visibilityState, document.hasFocus()].join(', '));
      fail(`the pause overlay stayed after ${how} (showing, visibility, focus: ${state})`);
      await waitForPicture('/ref/title/level.png', FULL, 0);   // keeps the canvas as level_shown.png
    }
  }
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
    if (await check('the first level', '/ref/title/level.png', STATUS_PANEL, 3)) {
      await checkFocusPause();
      await checkHiddenTabPause();
    }
  }
}
const seeded = await storedTable();
if (!seeded || !seeded.equals(shippedTable)) fail('the first visit did not store the shipped table');

// The autoplay, on a clock ten times as fast, until a finished game asks for its name (a game
// in ten meets a field that cannot be finished; the autoplay then plays on). The player takes
// over there through the page's name field, as a phone's keyboard types (text, Backspace and
// Enter), until the table with that name is in the browser's storage.
const TYPED_NAME = 'Jo Жук';
const TYPED_NAME_BYTES = Buffer.from([0x4a, 0x6f, 0x20, 0x86, 0xe3, 0xaa]);   // in code page 866
await page.goto(url + '?autoplay&speed=10');
// The player's first key comes as the name entry opens, before the autoplay types a letter.
await page.evaluate(() => document.addEventListener('zelmaro-context', (event) => {
  if (event.detail.showing === 'name') document.dispatchEvent(new CustomEvent('zelmaro-input', {detail: {name: 'Backspace'}}));
}));
let table = null;
try {
  await page.waitForFunction(() => !document.getElementById('type-name').hidden, {polling: 50, timeout: 300e3});
  await page.click('#type-name');
  if (await page.evaluate(() => document.activeElement.id) !== 'name-field') fail('"Type your name" did not focus the name field');
  await page.keyboard.press('Backspace');
  for (const character of TYPED_NAME) await page.keyboard.sendCharacter(character);
  await page.keyboard.press('Enter');
  for (const deadline = Date.now() + 20e3; Date.now() < deadline && !table;) {
    await sleep(0.5);
    const stored = await storedTable();
    if (stored && stored.includes(TYPED_NAME_BYTES)) table = stored;
  }
  if (!table) fail(`the name typed into the name field (${TYPED_NAME}) did not enter the stored table`);
} catch {
  fail('no game of the autoplay asked for a name within 300 s');
}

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

// Downloads go to work/downloads: the table as stored, and the Screenshot button's picture.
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
await page.click('#screenshot');
const screenshot = await downloaded(/^zelmaro-\d{8}-\d{6}\.png$/);
if (!screenshot) {
  fail('the Screenshot button downloaded no screenshot');
} else {
  fs.writeFileSync(path.join(work, 'screenshot.png'), screenshot);
  await loadReference('/ref/screenshot.png');
  if (!await page.evaluate(shows, '/ref/screenshot.png', FULL)) fail('the screenshot is not the canvas');
}

// The replays the browser kept: the newest, a game the autoplay played here, downloaded from the
// page's list and checked by the native program; then a replay made in the window, taken from
// the player, watched with the speed in the notice over the picture, ends on the recorded last
// picture.
await page.click('#replays');
await page.waitForSelector('#replay-list a', {timeout: 5000}).catch(() => {});   // listed as the panel opens
const replayNames = await page.$$eval('#replay-list a', (links) => links.map((link) => link.textContent));
if (!replayNames.length) fail('the page lists no kept replay after the autoplay\'s games');
await page.click('#replay-list button');
await page.click('#close-replays');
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
// The program's notice over the picture: the replay and its speed.
const noticeOf = () => page.$eval('#game-notice', (notice) => (notice.hidden ? '' : notice.textContent));
const titled = (text, timeout) => page.waitForFunction((want) => {
  const notice = document.getElementById('game-notice');
  return !notice.hidden && notice.textContent === want;
}, {timeout}, text).then(() => true, () => false);
fs.copyFileSync(path.join(sourceDir, 'tests/e2e/fixtures/replays/losses.png'), path.join(work, 'losses.png'));
await Promise.all([page.waitForNavigation(),
  (await page.$('#upload-replay')).uploadFile(path.join(sourceDir, 'tests/e2e/fixtures/replays/losses.replay'))])
  .catch(() => fail('taking a replay did not start it'));
if (!await titled('replay', 10e3)) fail(`watching a replay, the notice is "${await noticeOf()}"`);
await page.keyboard.press('ArrowRight');
if (!await titled('replay 2\u00d7', 5e3)) fail(`after Right the notice is "${await noticeOf()}"`);
await page.keyboard.press('ArrowRight');
await page.keyboard.press('ArrowRight');
if (!await titled('replay ended: total 0', 60e3)) fail(`at the end the notice is "${await noticeOf()}"`);
await loadReference('/ref/losses.png');
if (!await page.evaluate(shows, '/ref/losses.png', FULL)) fail('the watched replay did not end on its last picture');
// Large replays under the cap: one of a megabyte of one-tick items plays; one of three damaged
// at its end is refused with the reader's reason and the game starts as usual; a reload of
// either address starts again.
const lossesHead = fs.readFileSync(path.join(sourceDir, 'tests/e2e/fixtures/replays/losses.replay'), 'latin1')
  .split('\n').slice(0, 12).join('\n') + '\n';
const tickItems = (bytes) => '0k%0D' + ' 1t'.repeat(Math.floor(bytes / 3));
const LARGE_REPLAYS = [
  ['a megabyte', tickItems(1 << 20) + '\nresult lost level 1 lost 4 steps - total 0 readings 999999\n', null],
  ['three megabytes, damaged', tickItems(3 << 20) + ' 0k%00H 0k%00P\nresult lost level 1 lost 4 steps - total 0 readings 9999999\n',
   /two keys at reading/],
];
for (const [what, items, reason] of LARGE_REPLAYS) {
  const file = path.join(work, 'large.replay');
  fs.writeFileSync(file, lossesHead + items, 'latin1');
  const errorsBefore = consoleErrors.length, textsBefore = consoleTexts.length;
  await Promise.all([page.waitForNavigation(), (await page.$('#upload-replay')).uploadFile(file)])
    .catch(() => fail(`taking a replay of ${what} did not start it`));
  const address = page.url();
  for (const load of ['taken', 'reloaded']) {
    if (load === 'reloaded') await page.goto(address);
    if (!reason) {
      if (!await titled('replay', 20e3)) fail(`a replay of ${what}, ${load}: the notice is "${await noticeOf()}"`);
    } else {
      await page.waitForFunction(() => document.getElementById('loading').hidden, {timeout: 20e3}).catch(() => {});
      await check(`the title after a refused replay of ${what}, ${load}`, '/ref/title/picture.png', FULL, 10);
    }
    if (await page.evaluate(() => !document.getElementById('failure').hidden))
      fail(`a replay of ${what}, ${load}: the page failed: ${await page.$eval('#failure', (failure) => failure.textContent)}`);
  }
  const told = consoleTexts.slice(textsBefore);
  if (reason && !told.some((text) => reason.test(text))) fail(`a replay of ${what}: the reason was not told: ${told.join(' | ')}`);
  consoleErrors.length = errorsBefore;   // the refusals, told on standard error
}
await page.goto(url);

// On a phone, by touch: the list opens and a kept game plays.
await page.setViewport({width: 390, height: 844, isMobile: true, hasTouch: true});
await page.goto(url);
await page.tap('#replays');
if (!await page.waitForSelector('#replay-list a', {timeout: 5000}).catch(() => null)) {
  fail('on a phone the page lists no kept replay');
} else {
  await Promise.all([page.waitForNavigation(), page.tap('#replay-list a')]).catch(() => fail('a tap did not start the replay'));
  if (!await titled('replay', 10e3)) fail(`on a phone, watching a replay, the notice is "${await noticeOf()}"`);
}
await page.setViewport({width: 1000, height: 800});
await page.goto(url);

// An upload the game could not read leaves the table and says why; the game still starts with
// the old one. A good one replaces it (and the page starts again with it).
const upload = async (bytes) => {
  const file = path.join(work, 'upload.tbl');
  fs.writeFileSync(file, bytes);
  await (await page.$('#upload-records')).uploadFile(file);
};
const noticeText = () => page.evaluate(() => document.getElementById('message').textContent);
const BAD_UPLOADS = [
  ['not a table', 'not a table\r\n', /not in the table's format/],
  ['a table and 35 000 blank lines', Buffer.concat([shippedTable, Buffer.alloc(70000, '\r\n')]), /too large/],
  ['10 MB', Buffer.alloc(10 << 20, 'x'), /too large/],
];
for (const [what, bytes, reason] of BAD_UPLOADS) {
  await upload(bytes);
  await page.waitForFunction((source) => new RegExp(source).test(document.getElementById('message').textContent),
                             {timeout: 5000}, reason.source)
    .catch(async () => fail(`an upload of ${what} got no notice saying why (the notice: ${await noticeText()})`));
  if (!(await storedTable())?.equals(stored)) fail(`an upload of ${what} changed the stored table`);
}
await page.goto(url);
await check('a start after the refused uploads', '/ref/title/picture.png', FULL, 10);
// A good one is said over the picture before the page starts again with it.
const taken = upload(shippedTable).then(() => page.waitForFunction(() => /is taken: its 10 places/.test(document.getElementById('message').textContent),
                                                                   {polling: 50, timeout: 5000}))
  .catch(() => fail('a good upload was not said to be taken'));
await Promise.all([page.waitForNavigation(), taken]).catch(() => fail('a good upload did not restart the page'));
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

// The keys: the browser's own are never the page's; the game's are while the game area has the
// focus, and no longer once the program has ended.
const prevented = () => page.evaluate(() => {
  const keys = {F5: {key: 'F5'}, F12: {key: 'F12'}, Tab: {key: 'Tab'}, 'Ctrl+L': {key: 'l', ctrlKey: true},
                ArrowDown: {key: 'ArrowDown'}, ArrowUp: {key: 'ArrowUp'}, Enter: {key: 'Enter'}};
  const taken = {};
  for (const [name, init] of Object.entries(keys))
    taken[name] = !document.activeElement.dispatchEvent(new KeyboardEvent('keydown', {bubbles: true, cancelable: true, ...init}));
  return taken;
});
const BROWSER_KEYS = ['F5', 'F12', 'Tab', 'Ctrl+L'], GAME_KEYS = ['ArrowDown', 'ArrowUp', 'Enter'];
if (await check('the title picture for the keys', '/ref/title/picture.png', FULL, 10)) {
  await page.keyboard.press('Enter');
  if (await check('the menu for the keys', '/ref/title/menu.png', FULL, 3)) {
    const taken = await prevented();
    for (const key of BROWSER_KEYS) if (taken[key]) fail(`the page took ${key} from the browser`);
    for (const key of GAME_KEYS) if (!taken[key]) fail(`the page left ${key} to the browser while the game had the focus`);
    await check('the game started by the keys', '/ref/title/level.png', STATUS_PANEL, 3);
    // Escape leaves the game, Escape in the menu ends the program.
    await page.keyboard.press('Escape');
    await check('the menu after Escape', '/ref/title/menu.png', FULL, 3);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.getElementById('ended').hidden, {timeout: 5000})
      .catch(() => fail('the end of the program was not shown'));
    const after = await prevented();
    for (const key of [...BROWSER_KEYS, ...GAME_KEYS]) if (after[key]) fail(`the page took ${key} after the program ended`);
    await page.click('#play-again');
    await check('"Play again"', '/ref/title/credits.png', FULL, 5);
  }
}

// A stored table the game refuses (a damaged store) ends the program with the record-file
// failure; the page then offers the refused file and puts the shipped table back.
await page.evaluate(() => {
  FS.writeFile('/data/TOP10.TBL', 'damaged');
  Zelmaro.storage.save();
});
await sleep(1);
await page.goto(url);
try {
  await page.waitForFunction(() => !document.getElementById('refused').hidden, {timeout: 30e3});
  await Promise.all([page.waitForNavigation(), page.click('#restore-records')]);
  if (!(await storedTable())?.equals(shippedTable)) fail('"Restore the shipped table" did not store it');
  await check('a start after the repair', '/ref/title/picture.png', FULL, 10);
} catch {
  fail('a damaged stored table got no offer to repair it');
}

// A gamepad (a stand-in for the browser's): the stick pushed on a slant moves the menu mark
// once, the pad's up brings it back, A starts a game.
await page.goto(url);
if (await check('the title picture for the gamepad', '/ref/title/picture.png', FULL, 10)) {
  await page.evaluate(() => {
    window.pad = {index: 0, id: 'stand-in', connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
                  buttons: Array.from({length: 17}, () => ({pressed: false, value: 0}))};
    navigator.getGamepads = () => [window.pad, null, null, null];
    window.dispatchEvent(new Event('gamepadconnected'));
  });
  const padButton = async (index) => {
    await page.evaluate((index) => { window.pad.buttons[index].pressed = true; }, index);
    await sleep(0.3);
    await page.evaluate((index) => { window.pad.buttons[index].pressed = false; }, index);
    await sleep(0.3);
  };
  const PAD_A = 0, PAD_UP = 12;
  await padButton(PAD_A);
  if (await check('the gamepad\'s A after the title', '/ref/title/menu.png', FULL, 3)) {
    await page.evaluate(() => { window.pad.axes = [0.6, 0.7, 0, 0]; });
    await sleep(0.5);
    await page.evaluate(() => { window.pad.axes = [0, 0, 0, 0]; });
    await check('the stick pushed down on a slant', '/ref/title/menu-down.png', FULL, 3);
    await padButton(PAD_UP);
    await check('the gamepad\'s up', '/ref/title/menu.png', FULL, 3);
    await padButton(PAD_A);
    await check('the game started by the gamepad', '/ref/title/level.png', STATUS_PANEL, 3);
  }
}

// A phone: touch only, held upright. Taps pass the title and the menu; a swipe turns the mower,
// which is lost (on the ring, or a stone on the way); a tap takes the message, the Escape
// control goes back to the menu.
const PHONE = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
await page.setViewport(PHONE);
await page.goto(url);
await page.evaluate(() => {
  window.sent = [];
  document.addEventListener('zelmaro-input', (event) => window.sent.push(event.detail.name || event.detail));
});
const middleOfView = async () => {
  const box = await (await page.$('#view')).boundingBox();
  return [box.x + box.width / 2, box.y + box.height / 2];
};
const tap = async () => page.touchscreen.tap(...await middleOfView());
const swipe = async (dx, dy) => {
  const [x, y] = await middleOfView();
  await page.touchscreen.touchStart(x, y);
  for (let step = 1; step <= 5; ++step) await page.touchscreen.touchMove(x + dx * step / 5, y + dy * step / 5);
  await page.touchscreen.touchEnd();
};
if (await check('the phone: title picture', '/ref/title/picture.png', FULL, 10)) {
  await page.screenshot({path: path.join(work, 'phone-title.png')});
  await tap();
  if (await check('the phone: a tap after the title', '/ref/title/menu.png', FULL, 3)) {
    await tap();
    if (await check('the phone: a tap in the menu', '/ref/title/level.png', STATUS_PANEL, 3)) {
      await sleep(2);   // the start tune
      await swipe(0, -120);
      await page.waitForFunction(lostMower, {polling: 50, timeout: 30e3}).catch(() => fail('the phone: no mower was lost'));
      await page.screenshot({path: path.join(work, 'phone-lost.png')});
      await tap();
      await page.waitForFunction(`!(${lostMower.toString()})()`, {timeout: 3000}).catch(() => {});
      await page.touchscreen.tap(...await (async () => {
        const box = await (await page.$('#controls [data-key="Escape"]')).boundingBox();
        return [box.x + box.width / 2, box.y + box.height / 2];
      })());
      await check('the phone: the Escape control', '/ref/title/menu.png', FULL, 5);
    }
  }
  const sent = await page.evaluate(() => window.sent);
  if (!sent.includes('ArrowUp')) fail(`the phone: the swipe up typed no up arrow (${sent.join(', ')})`);
  if (await page.evaluate(() => window.scrollX !== 0 || window.scrollY !== 0)) fail('the phone: the page scrolled');
}

// Every size from a small phone to a 4K screen: no sideways scrolling, the picture at least 90 %
// of the width or the height that limits it and sharp, the touch controls at least 44 CSS pixels.
const SIZES = [[360, 640, true], [390, 844, true], [844, 390, true], [768, 1024, true], [1366, 768, false],
               [3840, 2160, false]];
for (const [width, height, touch] of SIZES) {
  await page.setViewport({width, height, deviceScaleFactor: touch ? 3 : 1, isMobile: touch, hasTouch: touch});
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById('loading').hidden, {timeout: 10e3}).catch(() => {});
  const fit = await page.evaluate(() => {
    const picture = document.getElementById('picture').getBoundingClientRect();
    const buttons = Array.from(document.querySelectorAll('#controls button'))
      .map((button) => button.getBoundingClientRect()).filter((box) => box.width > 0);
    const view = document.getElementById('view'), screen = document.getElementById('screen');
    const ratio = window.devicePixelRatio;
    // Sharp: the screen enlarged by whole numbers, never beyond the frame's device pixels.
    const sharp = view.width % screen.width === 0 && view.height % screen.height === 0 &&
                  view.width <= Math.round(picture.width * ratio) + 1 && view.height <= Math.round(picture.height * ratio) + 1;
    return {scrollWidth: document.documentElement.scrollWidth, picture: [picture.width, picture.height], sharp,
            smallest: Math.min(...buttons.map((box) => Math.min(box.width, box.height))), buttons: buttons.length};
  });
  const size = `${width}×${height}`;
  if (fit.scrollWidth > width) fail(`${size}: the page is ${fit.scrollWidth} px wide and scrolls sideways`);
  if (fit.picture[0] < 0.9 * width && fit.picture[1] < 0.9 * height)
    fail(`${size}: the picture is only ${fit.picture.map(Math.round).join('×')}`);
  if (!fit.sharp) fail(`${size}: the view is not a whole enlargement of the screen within the frame`);
  if (touch && (fit.buttons === 0 || fit.smallest < 44)) fail(`${size}: the touch controls are missing or smaller than 44 px`);
  if (width < 1000) await page.screenshot({path: path.join(work, `page-${width}x${height}.png`)});
}

await checkPage({site, zelmaro, sourceDir, work, browser, fail});

// Failures say what to do: a page opened as a file, and a site without its program.
const broken = path.join(work, 'broken');
fs.mkdirSync(broken);
for (const file of fs.readdirSync(site)) if (file !== 'zelmaro.wasm') fs.copyFileSync(path.join(site, file), path.join(broken, file));
for (const [what, address] of [['opened as a file', 'file://' + path.resolve(site, 'index.html')],
                               ['without zelmaro.wasm', url + 'ref/broken/index.html']]) {
  const errorsBefore = consoleErrors.length;
  await page.goto(address);
  await page.waitForFunction(() => /scripts\/web/.test(document.getElementById('failure').textContent) &&
                             document.getElementById('loading').hidden, {timeout: 10e3})
    .catch(() => fail(`the page ${what} does not say to serve the folder`));
  consoleErrors.length = errorsBefore;   // the browser's own report of the missing file
}

// Offline: the site once loaded, the server gone, a reload still plays to the menu.
await page.setViewport({width: 1000, height: 800});
await page.goto(url);
await check('the title before going offline', '/ref/title/picture.png', FULL, 10);
await page.evaluate(() => navigator.serviceWorker.ready);
server.closeAllConnections();
await new Promise((resolve) => server.close(resolve));
const asData = (file) => 'data:image/png;base64,' + fs.readFileSync(path.join(work, file)).toString('base64');
try {
  await page.reload();
  if (await check('offline: the title picture', 'offline-picture', FULL, 10, asData('title/picture.png'))) {
    await page.keyboard.press('Enter');
    await check('offline: the menu', 'offline-menu', FULL, 3, asData('title/menu.png'));
  }
} catch (error) {
  fail(`offline: the page did not load (${error.message})`);
}

if (consoleErrors.length) fail(`console errors:\n  ${consoleErrors.join('\n  ')}`);
await browser.close();
if (failures) {
  console.log(`browser test: ${failures} failed; pictures in ${work}`);
  process.exit(1);
}
fs.rmSync(work, {recursive: true, force: true});
console.log('browser test: all checks passed');
