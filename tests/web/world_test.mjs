// The world table in the browser, at a phone's size and by touch, on the page that the world
// server (as its tests build it, on a clock the test sets) serves with the browser build:
// - a first finished game asks once whether to send the games that follow, and under which name,
//   asking the server nothing of the player's games before the answer; the view shows the choice;
// - a whole finished game (the fixture), handed to the page's world link as a game hands it,
//   opens its session at its start and is sent at its end: "sent", then "world place 1" over the
//   picture; the view shows it as the player's best, and Watch plays it;
// - a short lost game played by swipes is sent and refused with the server's reason;
// - with the server stopped, a game still plays and the page says it was no world game.
// Usage: node world_test.mjs SITE_DIR ZELMARO SOURCE_DIR SERVER_BUILD
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {launchBrowser} from './site.mjs';

const [site, zelmaro, sourceDir, serverBuild] = process.argv.slice(2);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zelmaro-world-test-'));
const fixture = path.join(sourceDir, 'tests/e2e/fixtures/replays/autoplay.replay');
let failures = 0;
const fail = (message) => {
  console.log(`FAIL: ${message}`);
  ++failures;
};
const sleep = (seconds) => new Promise((resolve) => setTimeout(resolve, seconds * 1000));

// The server's clock: the machine's and AHEAD_MS more while it runs, or held at a moment.
const AHEAD_MS = 5 * 3600 * 1000;
const clockFile = path.join(work, 'clock');
let heldAt = null;
const writeClock = () => {
  fs.writeFileSync(clockFile + '.new', String(heldAt ?? Date.now() + AHEAD_MS));
  fs.renameSync(clockFile + '.new', clockFile);
};
writeClock();
const clock = setInterval(writeClock, 50);

const server = spawn(serverBuild, ['--clock-file', clockFile, '--listen', '127.0.0.1:0', '--game', zelmaro,
                                   '--data', path.join(work, 'server'), '--site', site], {stdio: ['ignore', 'ignore', 'pipe']});
process.on('exit', () => server.kill('SIGKILL'));   // also when a check throws
let serverLog = '';
const url = await new Promise((resolve, reject) => {
  server.stderr.on('data', (data) => {
    serverLog += data;
    const listening = /listening on (http:\/\/127\.0\.0\.1:\d+\/)/.exec(serverLog);
    if (listening) resolve(listening[1]);
  });
  server.on('exit', () => reject(new Error(`the server ended: ${serverLog}`)));
});

const browser = await launchBrowser();
const page = await browser.newPage();
await page.setViewport({width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
page.on('pageerror', (error) => fail(`the page: ${error.message}`));
await page.evaluateOnNewDocument(() => document.addEventListener('zelmaro-context', (event) => {
  window.showing = event.detail.showing;
}));
const tapOn = async (selector) => {
  const element = await page.$(selector);
  await element.evaluate((target) => target.scrollIntoView({block: 'center'}));
  const box = await element.boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
};
const middleOfView = async () => {
  const box = await (await page.$('#view')).boundingBox();
  return [box.x + box.width / 2, box.y + box.height / 2];
};
const tap = async () => page.touchscreen.tap(...await middleOfView());
const swipeUp = async () => {
  const [x, y] = await middleOfView();
  await page.touchscreen.touchStart(x, y);
  for (let step = 1; step <= 5; ++step) await page.touchscreen.touchMove(x, y - 24 * step);
  await page.touchscreen.touchEnd();
};
// Until the outcome over the picture reads `text` (a pattern); false when it never does.
const outcome = (pattern, seconds) => page.waitForFunction((source) => {
  const over = document.getElementById('world-outcome');
  return !over.hidden && new RegExp(source).test(over.textContent);
}, {timeout: seconds * 1000, polling: 100}, pattern).then(() => true, () => false);
const outcomeText = () => page.$eval('#world-outcome', (over) => over.textContent);
const showingIs = (what, seconds) => page.waitForFunction((want) => window.showing === want,
                                                            {timeout: seconds * 1000}, what).then(() => true, () => false);
// Taps the picture until the program shows `what`; false when it never does.
const tapUntil = async (what) => {
  for (let i = 0; i < 15; ++i) {
    if (await showingIs(what, 1)) return true;
    await tap();
  }
  return false;
};

await page.goto(url);
await page.waitForSelector('#world-table:not([hidden])', {timeout: 20e3}).catch(() => fail('no "World table" on the page'));

// A first finished game of the player's (the fixture, handed over as the game hands it) brings
// the question once the game is over, in the main menu; nothing about the player's games was
// asked of the server before the answer. Yes, by touch, with a name.
const asked = [];
page.on('request', (request) => {
  if (/\/api\/(time|sessions|games)/.test(request.url())) asked.push(request.url());
});
const replayText = fs.readFileSync(fixture, 'latin1');
await page.evaluate((text) => Zelmaro.world.sendGame(text), replayText);
if (!await tapUntil('menu')) fail('no main menu after the taps');
await page.waitForSelector('#world-ask[open]', {timeout: 5e3}).catch(() => fail('no question after a first finished game'));
if (asked.length) fail(`asked before the player agreed: ${asked.join(', ')}`);
await tapOn('#world-ask-name');
await page.keyboard.type('Тест');
await tapOn('#world-ask-yes');
if (await page.evaluate(() => localStorage.getItem('zelmaro-world') + ' ' + localStorage.getItem('zelmaro-world-name')) !== 'on Тест')
  fail('the answer was not kept');
// The view shows the choice, which can be changed there.
await tapOn('#world-table');
await page.waitForSelector('#world-panel[open]', {timeout: 5e3}).catch(() => fail('the view did not open'));
if (!await page.$eval('#world-send', (box) => box.checked) || await page.$eval('#world-name', (field) => field.value) !== 'Тест')
  fail('the view does not show the choice');
await tapOn('#close-world');
// The server's time is asked once sending is on.
await page.waitForFunction(() => !Number.isNaN(Zelmaro.world.serverTime()), {timeout: 10e3})
  .catch(() => fail('the page never took the server\'s time'));

// A finished game: its session at its start, sent at its end.
const [first, last] = execFileSync(serverBuild, ['clock-span', fixture]).toString().trim().split(' ').map(Number);
const midnight = Math.floor((Date.now() + AHEAD_MS) / 86400000) * 86400000;
heldAt = midnight + Math.floor(first * 1000 / 18.2);
writeClock();
await page.evaluate((first) => Zelmaro.world.openSession(first), first);
await page.waitForFunction(() => Zelmaro.world.session() !== '', {timeout: 10e3})
  .catch(() => fail('the finished game got no session'));
heldAt = midnight + Math.floor(last * 1000 / 18.2) + 1000;
writeClock();
await page.evaluate((text) => Zelmaro.world.sendGame(text), replayText);
if (!await outcome('^World table: sent$', 10)) fail(`the finished game: "${await outcomeText()}", not "sent"`);
if (!await outcome('^World table: world place 1$', 30)) fail(`the finished game: "${await outcomeText()}"`);
heldAt = null;
writeClock();

// The view shows it as the player's best; Watch plays it.
await tapOn('#world-table');
await tapOn('#world-all');
await page.waitForFunction(() => /Your best, as Тест: 2011, place 1/.test(document.getElementById('world-status').textContent),
                           {timeout: 10e3}).catch(async () => fail(`the view says "${await page.$eval('#world-status', (s) => s.textContent)}"`));
const row = await page.$eval('#world-rows tr', (tr) => Array.from(tr.cells).slice(0, 5).map((cell) => cell.textContent));
if (row.join('|') !== `1|Тест|2011|648 · 655 · 708|${new Date(Date.now() + AHEAD_MS).toISOString().slice(0, 10)}`)
  fail(`the view's first row: ${row.join('|')}`);
await Promise.all([page.waitForNavigation({timeout: 20e3}), tapOn('#world-rows tr button')])
  .catch(() => fail('Watch did not start the replay'));
const watching = await page.waitForFunction(() => /^replay/.test(document.getElementById('game-notice').textContent),
                                            {timeout: 20e3}).then(() => true, () => false);
if (!watching) fail('Watch: the page plays no replay');
await page.goto(url);

// A short lost game: four mowers into the strawberries by swipes; sent, refused with the reason.
await page.waitForSelector('#world-table:not([hidden])', {timeout: 20e3});
await page.waitForFunction(() => !Number.isNaN(Zelmaro.world.serverTime()), {timeout: 10e3})
  .catch(() => fail('after a reload the page never took the server\'s time'));
if (!await tapUntil('menu')) fail('no main menu after the taps');
await tap();
for (let loss = 1; loss <= 4; ++loss) {
  if (!await showingIs('play', 10)) {
    fail(`loss ${loss}: no play`);
    break;
  }
  await sleep(0.5);
  await swipeUp();
  await page.waitForFunction(() => window.showing !== 'play', {timeout: 30e3}).catch(() => fail(`loss ${loss}: no loss`));
  await sleep(0.5);
  await tap();
}
if (!await outcome('^World table: refused: not a finished game$', 30)) fail(`the lost game: "${await outcomeText()}"`);

// The server stopped: the game plays, and the page says why it was no world game.
server.kill('SIGKILL');
await sleep(1);
if (!await tapUntil('menu')) fail('no main menu after the lost game');
await tap();
if (!await showingIs('play', 10)) fail('without the server no game plays');
if (!await outcome('^World table: not a world game: the world server cannot be reached$', 15))
  fail(`without the server: "${await outcomeText()}"`);

clearInterval(clock);
await browser.close();
fs.rmSync(work, {recursive: true, force: true});
if (failures === 0) console.log('PASS: the world table in the browser');
process.exit(failures > 0 ? 1 : 0);
