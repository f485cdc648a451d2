// The page around the game (at most 256 KB after gzip), at a phone's size with touch and at a desktop's, on a server of its
// own (so its service worker and storage are its own): every control readable (contrast at least
// 4.5 : 1 in every state) and, on touch, at least 44 px; the replay list in a panel that never
// takes room from the picture and holds play; a stalled server that never delays a reload, and
// api/ requests never answered from the cache; a refused replay that says why and leaves the
// game where it was; Pause only while play runs; the controls after a watched replay and the
// viewer's own; a picture that never jumps, on a small phone and a tablet too; a phone and a
// tablet held sideways with everything on the screen; the hints for taps; the site compressed
// beside itself, served so by scripts/serve-site, and the loading message counting bytes.
// Usage: await checkPage({site, zelmaro, sourceDir, work, browser, fail})
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import {serve} from './site.mjs';

const PHONE = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const DESKTOP = {width: 1366, height: 768, deviceScaleFactor: 1, isMobile: false, hasTouch: false};
const sleep = (seconds) => new Promise((resolve) => setTimeout(resolve, seconds * 1000));
const CONTROLS = 'button, select, input, a, #bar label';
const START_CELL = {x: 320, y: 220, size: 20};   // on the 640 × 480 screen

// The controls shown now whose contrast is under 4.5 : 1, each with its colours, as the
// computed styles give them (a background without one is its nearest ancestor's, over black).
function lowContrast(selector) {
  const rgba = (text) => {
    const [r, g, b, a = 1] = text.match(/[\d.]+/g).map(Number);
    return {r, g, b, a};
  };
  const over = (top, below) => ({r: top.r * top.a + below.r * (1 - top.a), g: top.g * top.a + below.g * (1 - top.a),
                                 b: top.b * top.a + below.b * (1 - top.a), a: 1});
  const background = (element) => {
    const layers = [];
    for (let at = element; at; at = at.parentElement) layers.push(rgba(getComputedStyle(at).backgroundColor));
    return layers.reverse().reduce((below, top) => over(top, below), {r: 0, g: 0, b: 0, a: 1});
  };
  const luminance = ({r, g, b}) => {
    const linear = (c) => (c /= 255) <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
  };
  const ratio = (one, two) => {
    const [light, dark] = [luminance(one), luminance(two)].sort((a, b) => b - a);
    return (light + 0.05) / (dark + 0.05);
  };
  const low = [];
  // A pseudo-element's own background lies over its element's.
  const check = (element, style, what, pseudo) => {
    const back = pseudo ? over(rgba(style.backgroundColor), background(element)) : background(element);
    const contrast = ratio(over(rgba(style.color), back), back);
    if (contrast < 4.5) low.push(`${what} ${style.color} on ${JSON.stringify(back)}: ${contrast.toFixed(2)}`);
  };
  for (const element of document.querySelectorAll(selector)) {
    const box = element.getBoundingClientRect();
    if (!box.width || getComputedStyle(element).visibility === 'hidden' || ['checkbox', 'text'].includes(element.type)) continue;
    const name = element.id || element.textContent.trim().slice(0, 20) || element.tagName;
    check(element, getComputedStyle(element), name);
    if (element.type === 'file') check(element, getComputedStyle(element, '::file-selector-button'), `${name}'s button`, true);
  }
  return low;
}

// The controls shown now smaller than 44 × 44 CSS px (an input in a label counts as the label).
function smallTargets(selector) {
  const small = [];
  for (const element of document.querySelectorAll(selector)) {
    const target = element.closest('label') || element;
    const box = target.getBoundingClientRect();
    if (!box.width || getComputedStyle(element).visibility === 'hidden' || element.id === 'name-field') continue;
    if (box.width < 44 || box.height < 44)
      small.push(`${element.id || element.textContent.trim().slice(0, 20)} ${Math.round(box.width)}×${Math.round(box.height)}`);
  }
  return small;
}

const rectOf = (page, selector) => page.$eval(selector, (element) => {
  const box = element.getBoundingClientRect();
  return [box.x, box.y, box.width, box.height].map((n) => Math.round(n * 10) / 10);
});

export async function checkPage({site, zelmaro, sourceDir, work, browser, fail}) {
  const {server, url, stall} = await serve({'/': site});
  let context = null, page = null;
  const shown = () => page.waitForFunction(() => document.getElementById('loading').hidden, {polling: 50, timeout: 15e3});
  // Each device in a browser context of its own.
  const open = async (device, query = '') => {
    if (context) await context.close();
    context = await browser.createBrowserContext();
    page = await context.newPage();
    await page.evaluateOnNewDocument(() => document.addEventListener('zelmaro-context', (event) => {
      window.showing = event.detail.showing;
    }));
    await page.setViewport(device);
    await page.goto(url + query);
    await shown();
  };
  const press = async (device, selector) => {
    if (device.hasTouch) await page.tap(selector);
    else await page.click(selector);
  };
  const showingIs = async (want, seconds = 5) => {
    for (const deadline = Date.now() + seconds * 1000; Date.now() < deadline; await sleep(0.05))
      if (await page.evaluate(() => window.showing) === want) return true;
    return false;
  };
  // Opens something over play and tells whether play holds under it. The mower may meet a stone
  // or the ring first, and a loss's box is no play: then the box is closed and play tried again.
  const holdsUnder = async (openIt, closeIt) => {
    for (let attempt = 0; attempt < 3; ++attempt) {
      await openIt();
      if (await showingIs('held')) return true;
      if (await page.evaluate(() => window.showing) !== 'other') return false;
      await closeIt();
      await page.keyboard.press('Enter');   // the box's key
      if (!await showingIs('play', 15)) return false;
    }
    return false;
  };
  const toPlay = async () => {
    // The title on a fast clock, passed by keys, then the menu's first item.
    for (let i = 0; i < 40 && !await showingIs('menu', 0.5); ++i) await page.keyboard.press('Space');
    await page.keyboard.press('Enter');
    return showingIs('play', 15);   // the level's start tune, on a busy machine
  };

  for (const [what, device] of [['a phone', PHONE], ['a desktop', DESKTOP]]) {
    const touch = device.hasTouch;
    // Contrast in every state, with every control over the picture shown for the measure.
    await open(device);
    await page.evaluate(() => {
      for (const id of ['type-name', 'refused', 'ended']) document.getElementById(id).hidden = false;
    });
    const cdp = await page.createCDPSession();
    await cdp.send('DOM.enable');
    await cdp.send('CSS.enable');
    const {root} = await cdp.send('DOM.getDocument', {depth: -1});
    const {nodeIds} = await cdp.send('DOM.querySelectorAll', {nodeId: root.nodeId, selector: CONTROLS});
    for (const state of [[], ['hover'], ['active'], ['focus'], ['focus-visible']]) {
      for (const nodeId of nodeIds) await cdp.send('CSS.forcePseudoState', {nodeId, forcedPseudoClasses: state});
      const low = await page.evaluate(lowContrast, CONTROLS);
      if (low.length) fail(`${what}: controls under 4.5 : 1${state.length ? ` (${state})` : ''}: ${low.join('; ')}`);
    }
    await cdp.detach();
    if (touch) {
      const small = await page.evaluate(smallTargets, CONTROLS);
      if (small.length) fail(`${what}: touch targets under 44 px: ${small.join(', ')}`);
    }
    // The hint says what the player's hands do there; the pause band keeps off the start cell.
    const hint = await page.$$eval('#notice > span', (spans) => spans.filter((span) =>
      span.getBoundingClientRect().width && getComputedStyle(span).visibility !== 'hidden').map((span) => span.textContent));
    if (hint.length !== 1 || !(touch ? /[Ss]wipe.*tap/ : /Arrow keys/).test(hint[0])) fail(`${what}: the hint is ${JSON.stringify(hint)}`);
    const covered = await page.evaluate(([x, y, size]) => {
      const paused = document.getElementById('paused');
      paused.hidden = false;
      const band = paused.getBoundingClientRect(), picture = document.getElementById('picture').getBoundingClientRect();
      paused.hidden = true;
      const scale = picture.height / 480, top = picture.top + y * scale, bottom = top + size * scale;
      return band.bottom > top && band.top < bottom;
    }, [START_CELL.x, START_CELL.y, START_CELL.size]);
    if (covered) fail(`${what}: the pause band covers the mower's start cell`);

    // Fifty kept games: the list opens over the page, scrolls by itself, the picture keeps its
    // size, and play holds while it is open.
    await open(device, '?speed=10');
    const replay = fs.readFileSync(path.join(sourceDir, 'tests/e2e/fixtures/replays/losses.replay'));
    await page.evaluate((bytes) => {
      try { FS.mkdir('/data/replays'); } catch { /* there already */ }
      for (let i = 0; i < 50; ++i)
        FS.writeFile(`/data/replays/game-20270101-0000${String(i).padStart(2, '0')}-000.replay`, new Uint8Array(bytes));
    }, [...replay]);
    // The picture never moves: not at the first key (a new hint), a game's start (the Pause
    // control), the list, or a box.
    const picture = await rectOf(page, '#picture');
    if (!await toPlay()) fail(`${what}: no game started for the replay list`);
    if (JSON.stringify(await rectOf(page, '#picture')) !== JSON.stringify(picture))
      fail(`${what}: the picture moved from ${picture} to ${await rectOf(page, '#picture')} as the game started`);
    const openList = async () => {
      await press(device, '#replays');
      await page.waitForSelector('#replay-panel[open]', {timeout: 3000}).catch(() => fail(`${what}: the replay list did not open`));
    };
    const closeList = async () => {
      await press(device, '#close-replays');
      await sleep(0.5);
    };
    if (!await holdsUnder(openList, closeList))
      fail(`${what}: play went on under the replay list (${await page.evaluate(() => window.showing)})`);
    const listed = await page.evaluate(() => {
      const panel = document.getElementById('replay-panel'), box = panel.getBoundingClientRect();
      return {entries: panel.querySelectorAll('li').length, scrolls: panel.scrollHeight > panel.clientHeight,
              inside: box.top >= 0 && box.bottom <= innerHeight && box.left >= 0 && box.right <= innerWidth};
    });
    if (listed.entries < 50 || !listed.scrolls || !listed.inside) fail(`${what}: the replay panel: ${JSON.stringify(listed)}`);
    if (JSON.stringify(await rectOf(page, '#picture')) !== JSON.stringify(picture))
      fail(`${what}: the open replay list moved the picture from ${picture} to ${await rectOf(page, '#picture')}`);
    const panelLow = await page.evaluate(lowContrast, '#replay-panel a, #replay-panel button, #replay-panel input');
    if (panelLow.length) fail(`${what}: replay entries under 4.5 : 1: ${panelLow.join('; ')}`);
    if (touch) {
      const small = await page.evaluate(smallTargets, '#replay-panel a, #replay-panel button, #replay-panel input');
      if (small.length) fail(`${what}: replay entries under 44 px: ${small.join(', ')}`);
    }
    await press(device, '#close-replays');
    await sleep(0.5);
    await page.keyboard.press('Space');
    if (!await showingIs('play')) fail(`${what}: play did not go on after the replay list closed`);

    // A message box of a lost mower is no play: no Pause control, and the picture stays put.
    await page.keyboard.press('ArrowUp');   // into the strawberry ring above the start
    if (await showingIs('other', 10)) {
      if (touch && await page.$eval('#pause-key', (key) => getComputedStyle(key).visibility !== 'hidden'))
        fail(`${what}: the Pause control shows at a lost mower's box`);
    } else {
      fail(`${what}: the lost mower's box still counts as play (${await page.evaluate(() => window.showing)})`);
    }
    if (JSON.stringify(await rectOf(page, '#picture')) !== JSON.stringify(picture))
      fail(`${what}: the picture moved from ${picture} to ${await rectOf(page, '#picture')} at the box`);

    // A replay the reader refuses, taken from the player or kept: nothing starts again, the game
    // stays where it was, and the reader's reason shows over the picture.
    const bad = path.join(work, 'bad.replay');
    fs.writeFileSync(bad, 'not a replay\n');
    let reason = '';
    try {
      execFileSync(zelmaro, ['--verify', bad], {stdio: 'pipe'});
    } catch (error) {
      reason = error.stderr.toString().trim().split(': ').pop();
    }
    const was = await page.evaluate(() => {
      window.stayed = true;
      FS.writeFile('/data/replays/game-99991231-235959-999.replay', 'not a replay\n');   // the newest kept
      return [window.showing, location.search];
    });
    const refusedShown = async (how) => {
      await page.waitForFunction(() => !document.getElementById('message').hidden, {polling: 50, timeout: 5000}).catch(() => {});
      const refused = await page.evaluate(() => [document.getElementById('message').textContent, window.stayed === true,
                                                 window.showing, location.search, document.getElementById('replay-panel').open]);
      if (!reason || !refused[0].includes(reason)) fail(`${what}: a refused replay ${how} says "${refused[0]}", not the reader's reason "${reason}"`);
      if (!refused[1] || refused[2] !== was[0] || refused[3] !== was[1] || refused[4])
        fail(`${what}: a refused replay ${how} did not leave the game as it was: ${JSON.stringify(refused)}, was ${JSON.stringify(was)}`);
      await page.evaluate(() => { document.getElementById('message').hidden = true; });
    };
    await (await page.$('#upload-replay')).uploadFile(bad);
    await refusedShown('taken from a file');
    await press(device, '#replays');
    await page.waitForSelector('#replay-list a', {timeout: 3000});
    await press(device, '#replay-list a');
    await refusedShown('kept');
    // One the address asks for is refused by the program as it starts, and the address then
    // no longer asks for it.
    await page.evaluate(() => new Promise((resolve) => {
      FS.writeFile('/data/watched.replay', 'not a replay\n');
      Zelmaro.storage.save(resolve);
    }));
    await page.goto(url + '?replay=watched.replay');
    await shown().catch(() => {});
    const asked = await page.evaluate(() => [document.getElementById('message').hidden ? '' : document.getElementById('message').textContent,
                                             location.search]);
    if (!asked[0].includes(reason)) fail(`${what}: a refused replay in the address says "${asked[0]}", not the reader's reason "${reason}"`);
    if (/replay=/.test(asked[1])) fail(`${what}: after a refused replay the address is still ${asked[1]}`);

    // A watched replay: the viewer's controls hold it, go on, make it faster and slower, end
    // it; then only "Play again" is there, without the replay's notice.
    await Promise.all([page.waitForNavigation(),
      (await page.$('#upload-replay')).uploadFile(path.join(sourceDir, 'tests/e2e/fixtures/replays/losses.replay'))]);
    const notice = (want) => page.waitForFunction((want) => {
      const shown = document.getElementById('game-notice');
      return !shown.hidden && shown.textContent === want;
    }, {polling: 50, timeout: 5000}, want).then(() => true, () => false);
    const viewer = touch ? [['#hold-replay', 'replay held'], ['#hold-replay', 'replay'], ['#viewer [data-key=ArrowRight]', 'replay 2\u00d7'],
                            ['#viewer [data-key=ArrowLeft]', 'replay']] : [];
    if (!await notice('replay')) fail(`${what}: the watched replay has no notice`);
    for (const [control, want] of viewer) {
      await page.tap(control);
      if (!await notice(want)) fail(`${what}: after ${control} the notice is not "${want}"`);
    }
    if (touch && await page.$eval('#arrows', (arrows) => arrows.getBoundingClientRect().width > 0)) fail(`${what}: the arrows show while a replay plays`);
    if (touch) await page.tap('#viewer [data-key=Escape]');
    else await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.getElementById('ended').hidden, {polling: 50, timeout: 10e3})
      .catch(() => fail(`${what}: Escape did not end the watched replay`));
    const after = await page.evaluate(() => ({notice: !document.getElementById('game-notice').hidden,
      controls: Array.from(document.querySelectorAll('#controls button')).filter((button) =>
        button.getBoundingClientRect().width && getComputedStyle(button).visibility !== 'hidden').map((button) => button.textContent)}));
    if (after.notice || after.controls.length) fail(`${what}: after the replay ended: ${JSON.stringify(after)}`);
  }

  // The picture stays put on a small phone and on a tablet too, through two games started and
  // abandoned (the Pause control coming and going, the hint changing at the first key).
  for (const [width, height] of [[360, 640], [768, 1024]]) {
    await open({width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true}, "?speed=10");
    const first = await rectOf(page, '#picture');
    const stays = async (when) => {
      const now = await rectOf(page, '#picture');
      if (JSON.stringify(now) !== JSON.stringify(first)) fail(`${width}×${height}: the picture moved from ${first} to ${now} ${when}`);
    };
    for (const game of ['first', 'second']) {
      if (!await toPlay()) {
        fail(`${width}×${height}: the ${game} game did not start (${await page.evaluate(() => window.showing)})`);
        break;
      }
      await stays(`as the ${game} game started`);
      await page.keyboard.press('Escape');
      if (!await showingIs('menu')) fail(`${width}×${height}: Escape did not end the ${game} game`);
      await stays(`as the ${game} game ended`);
    }
  }

  // Sideways: on a phone the picture, the controls and the bar folded into its Menu button all
  // lie on the screen, none over another; the menu opens over the screen, holding play, with
  // targets and contrast as everywhere; hiding the controls gives their room to the picture. A
  // tablet has its controls beside the picture too.
  // The menu open lies over everything else: then only its own items are looked at.
  const layout = (menuOpen = false) => page.evaluate((menuOpen) => {
    const box = (element) => element.getBoundingClientRect();
    const picture = box(document.getElementById('picture'));
    const shown = Array.from(document.querySelectorAll(menuOpen ? '#bar > *' : '#controls button, #bar > *')).filter((element) => box(element).width);
    const name = (element) => element.id || element.textContent.trim().slice(0, 20);
    const inside = (b) => b.top >= 0 && b.left >= 0 && b.bottom <= innerHeight + 0.5 && b.right <= innerWidth + 0.5;
    const overlap = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
    return {picture: [picture.width, picture.height],
            outside: shown.filter((element) => !inside(box(element))).map(name).concat(inside(picture) ? [] : ['picture']),
            over: shown.filter((element) => (!menuOpen && overlap(box(element), picture)) ||
                               shown.some((other) => other !== element && overlap(box(element), box(other)))).map(name),
            under: shown.filter((element) => element.closest('#controls') && box(element).top >= picture.bottom).map(name)};
  }, menuOpen);
  const SIDEWAYS_PHONE = {width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
  await open(SIDEWAYS_PHONE, '?speed=10');
  const laid = async (what, menuOpen) => {
    const now = await layout(menuOpen);
    if (now.outside.length || now.over.length) fail(`${what}: off the screen ${now.outside}; one over another ${now.over}`);
    return now.picture;
  };
  const sideways = await laid('a phone sideways');
  if (sideways[1] < 0.9 * SIDEWAYS_PHONE.height) fail(`a phone sideways: the picture is only ${sideways}`);
  if (!await toPlay()) fail('a phone sideways: no game started');
  const tapMenu = () => page.tap('#menu');
  if (!await holdsUnder(tapMenu, tapMenu))
    fail(`a phone sideways: play went on under the menu (${await page.evaluate(() => window.showing)})`);
  await laid('a phone sideways, the menu open', true);
  const menuItems = '#bar button, #bar select, #bar input, #bar label';
  const menuFaults = [...await page.evaluate(smallTargets, menuItems), ...await page.evaluate(lowContrast, menuItems)];
  if (menuFaults.length) fail(`a phone sideways, the menu open: ${menuFaults.join(', ')}`);
  await page.tap('#toggle-controls');
  const larger = await laid('a phone sideways, the controls hidden');
  if (larger[0] < sideways[0] || larger[1] < sideways[1]) fail(`a phone sideways: hiding the controls made the picture ${larger}, from ${sideways}`);
  if (await page.evaluate(() => document.body.classList.contains('menu-open'))) fail('a phone sideways: the menu stayed open');
  await open({width: 1180, height: 820, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
  await laid('a tablet sideways');
  const under = (await layout()).under;
  if (under.length) fail(`a tablet sideways: ${under} under the picture`);

  // A stalled server: after a visit, a reload plays from the cache within a few seconds, while
  // an api/ request waits for the server, and none is kept.
  await open(DESKTOP);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.evaluate(() => fetch('api/table'));
  await sleep(1);
  stall(true);
  const started = Date.now();
  await page.reload({waitUntil: 'domcontentloaded', timeout: 20e3}).catch(() => {});
  await shown().catch(() => {});
  const seconds = (Date.now() - started) / 1000;
  if (seconds > 8 || !await page.evaluate(() => document.getElementById('loading').hidden))
    fail(`a stalled server: the reload took ${seconds.toFixed(1)} s`);
  const api = await page.evaluate(() => Promise.race([fetch('api/table').then((response) => `answered ${response.status}`, () => 'failed'),
                                                      new Promise((resolve) => setTimeout(() => resolve('waiting'), 4000))]));
  if (api !== 'waiting') fail(`a stalled server: an api/ request was ${api}, not left to the server`);
  stall(false);
  server.closeAllConnections();   // the stalled ones
  const keptApi = await page.evaluate(async () => {
    const names = [];
    for (const name of await caches.keys())
      for (const request of await (await caches.open(name)).keys()) names.push(new URL(request.url).pathname);
    return names.filter((name) => name.includes('/api/'));
  });
  if (keptApi.length) fail(`the service worker kept ${keptApi.join(', ')}`);

  // Every file has its .gz and .br beside it; scripts/serve-site sends them to a browser that
  // takes them, and the page counts the bytes as it loads.
  const GZIPPED_SITE_LIMIT = 256e3;
  let gzipped = 0;
  for (const name of fs.readdirSync(site).filter((file) => !/\.(gz|br)$/.test(file))) {
    gzipped += fs.statSync(path.join(site, name + '.gz'), {throwIfNoEntry: false})?.size || 0;
    const original = fs.readFileSync(path.join(site, name));
    for (const [suffix, decompress] of [['.gz', zlib.gunzipSync], ['.br', zlib.brotliDecompressSync]]) {
      const packed = path.join(site, name + suffix);
      if (!fs.existsSync(packed) || !decompress(fs.readFileSync(packed)).equals(original)) fail(`${name}${suffix} is missing or not ${name}`);
    }
  }
  if (gzipped > GZIPPED_SITE_LIMIT) fail(`the site is ${gzipped} bytes after gzip, more than ${GZIPPED_SITE_LIMIT}`);
  const served = spawn(path.join(sourceDir, 'scripts/serve-site'), [site, '0'], {stdio: ['ignore', 'pipe', 'ignore']});
  const address = await new Promise((resolve) => served.stdout.once('data', (data) => resolve(String(data).match(/http:\S+\//)[0])));
  for (const [encoding, decompress] of [['br', zlib.brotliDecompressSync], ['gzip', zlib.gunzipSync]]) {
    const response = await fetch(address + 'zelmaro.wasm', {headers: {'Accept-Encoding': encoding}});
    const body = Buffer.from(await response.arrayBuffer());   // fetch decompresses it
    if (response.headers.get('content-encoding') !== encoding || !body.equals(fs.readFileSync(path.join(site, 'zelmaro.wasm'))))
      fail(`scripts/serve-site did not send zelmaro.wasm as ${encoding} (${response.headers.get('content-encoding')})`);
  }
  await open(DESKTOP);
  await page.evaluateOnNewDocument(() => {
    window.loadingTexts = [];
    new MutationObserver((changes) => changes.forEach((change) => window.loadingTexts.push(change.target.textContent)))
      .observe(document, {subtree: true, characterData: true, childList: true});
  });
  await page.goto(address);
  await shown();
  const texts = await page.evaluate(() => window.loadingTexts.filter((text) => /^Loading… \d+ KB$/.test(text)));
  if (!texts.length) fail('the loading message never counted the bytes');
  served.kill();

  await context.close();
  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));
}
