// Shared by the browser test and the web benchmark: the built site served on a free local port,
// and the system's Chromium, headless, with an empty profile of its own, driven by
// puppeteer-core (which downloads nothing).
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const TYPES = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
               '.png': 'image/png', '.css': 'text/css', '.webmanifest': 'application/manifest+json'};

// Serves the files of each folder in `folders` ({'/': site, '/ref/': references}); resolves to
// {server, url, stall}: stall(true) makes it take requests and never answer them, as a stalled
// connection does, until stall(false).
export function serve(folders) {
  let stalled = false;
  const server = http.createServer((request, response) => {
    if (stalled) return;
    const pathname = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const prefix = Object.keys(folders).filter((p) => pathname.startsWith(p)).sort((a, b) => b.length - a.length)[0];
    const relative = pathname.slice(prefix.length) || 'index.html';
    const file = path.join(folders[prefix], relative);
    if (relative.split('/').includes('..') || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                             'Cache-Control': 'no-store'});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () =>
    resolve({server, url: `http://127.0.0.1:${server.address().port}/`, stall: (on) => { stalled = on; }})));
}

export async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zelmaro-chromium-'));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
                '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');   // Chromium refuses root otherwise
  const browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
                                          headless: true, args});
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return browser;
}
