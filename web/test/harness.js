// What the browser tests and the page's benchmark share: a static server for a folder (Python's
// http.server, on 127.0.0.1 and a free port; or one that compresses as common hosts do),
// Debian's Chromium headless with its software WebGL, driven through playwright-core, the page's
// frames read back as RGB, and files dropped on it.
'use strict';

const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { after, before } = require('node:test');
const zlib = require('node:zlib');
const { chromium } = require('playwright-core');

// The real browser binary (/usr/bin/chromium is a wrapper script).
const chromiumBinary = process.env.CHROMIUM || '/usr/lib/chromium/chromium';

// Serves `dir` until stop(); resolves to { url, stop }. Port 0: the system picks a free one,
// and the server says which.
function serve(dir) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
                                     '--directory', dir],
                         { stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    const timer = setTimeout(() => reject(new Error('no server: ' + output)), 20000);
    server.stdout.on('data', (chunk) => {
      output += chunk;
      const match = /port (\d+)/.exec(output);
      if (match) {
        clearTimeout(timer);
        resolve({
          url: `http://127.0.0.1:${match[1]}/`,
          stop: () => server.kill(),
        });
      }
    });
    // The request log goes to stderr; it is only read so that the pipe never fills.
    server.stderr.on('data', () => {});
    server.on('exit', (code) => reject(new Error(`server ended (${code}): ${output}`)));
  });
}

// Serves `dir` as static hosts commonly do, every file compressed with gzip (so its length as
// sent is not its size), until stop(); resolves to { url, stop }.
function serveCompressed(dir) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                  '.wasm': 'application/wasm' };
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://host').pathname.slice(1)) ||
                 'index.html';
    const file = path.join(dir, path.basename(name));
    if (!fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Content-Encoding': 'gzip' });
    response.end(zlib.gzipSync(fs.readFileSync(file)));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`,
    stop: () => server.close(),
  })));
}

// What each file of a site is, by its name's ending, as a static host says.
const siteTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png', '.ico': 'image/x-icon', '.obj': 'text/plain; charset=utf-8',
  '.bmp': 'image/bmp',
};

// Serves the folder `dir` at `prefix` (a path ending in "/", as "/robot/") of 127.0.0.1, as a
// static host does (a file's type and length; `cacheSeconds`, when given, as its cache
// lifetime), on `port` (0: a free one). Resolves to { url (the site's address), port, serve(dir)
// (serves another folder from now on), stop() (closes every connection: the site is gone),
// start() (serves again, on the same port) }.
async function serveSite(dir, { prefix = '/', port = 0, cacheSeconds = 0 } = {}) {
  let root = dir;
  const server = http.createServer((request, response) => {
    const pathname = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    const name = pathname.startsWith(prefix) ? pathname.slice(prefix.length) || 'index.html' : '';
    const file = path.join(root, path.basename(name));
    if (!name || name.includes('/') || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    const body = fs.readFileSync(file);
    response.writeHead(200, {
      'Content-Type': siteTypes[path.extname(file)] || 'application/octet-stream',
      'Content-Length': body.length,
      ...(cacheSeconds > 0 ? { 'Cache-Control': `max-age=${cacheSeconds}` } : {}),
    });
    response.end(body);
  });
  const listen = (at) => new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(at, '127.0.0.1', () => resolve(server.address().port));
  });
  const chosen = await listen(port);
  return {
    url: `http://127.0.0.1:${chosen}${prefix}`,
    port: chosen,
    serve: (other) => {
      root = other;
    },
    stop: () => new Promise((resolve) => {
      server.close(() => resolve());
      server.closeAllConnections();
    }),
    start: () => listen(chosen),
  };
}

// The command-line switches of the tests' Chromium: WebGL through ANGLE on SwiftShader, and
// `moreArgs`.
function chromiumArgs(moreArgs) {
  const args = [
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-quic', '--hide-scrollbars', ...moreArgs,
  ];
  // Chromium's sandbox cannot run as root.
  if (process.getuid && process.getuid() === 0) {
    args.push('--no-sandbox');
  }
  return args;
}

// Headless Chromium with the command-line switches `moreArgs` as well; playwright gives it a
// fresh profile. Its pages register no service worker unless `workers` is 'allow': each page
// is then a first visit (the page's tests of files that cannot be downloaded stand in for the
// server, and a worker serving them from its cache would not ask it).
async function launch(moreArgs = [], workers = 'block') {
  const browser = await chromium.launch({ executablePath: chromiumBinary, headless: true,
                                          args: chromiumArgs(moreArgs) });
  const context = await browser.newContext({ viewport: null, serviceWorkers: workers });
  return {
    browser,
    context,
    pid: browserPid(),
    close: () => browser.close(),
  };
}

// Headless Chromium with a profile of its own in the folder `profileDir`, as a person's browser
// keeps one (service workers, caches; a browser's incognito window is never installable), and
// the switches `moreArgs` as well. { browser: null, context, pid, close }.
async function launchProfile(profileDir, moreArgs = []) {
  const context = await chromium.launchPersistentContext(profileDir, {
    executablePath: chromiumBinary, headless: true, args: chromiumArgs(moreArgs),
    viewport: null });
  return {
    browser: null,
    context,
    pid: browserPid(),
    close: () => context.close(),
  };
}

// The process id of the browser that playwright started: the newest child of this process
// that runs the browser's binary.
function browserPid() {
  let newest = 0;
  for (const entry of fs.readdirSync('/proc')) {
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'latin1');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (parent === process.pid && fs.readlinkSync(`/proc/${entry}/exe`) === chromiumBinary) {
        newest = Math.max(newest, Number(entry));
      }
    } catch (e) {
      // Not a process, or one that ended meanwhile.
    }
  }
  return newest;
}

// What every browser test file sets up before its first test and takes down after its last,
// registered with node:test: the environment `variables` it needs must be set; one browser; the
// built site (ROBOT_WEB_DIR) served; a work folder named after `workPrefix`, removed at the end;
// and the folder for the frames of a failed comparison (ROBOT_WEB_OUT, or a new one). Returns
// { browser, site, work, outDir }; browser and site are there from the first test on.
function browserSuite(variables, workPrefix) {
  const suite = {
    browser: null,
    site: null,
    work: fs.mkdtempSync(path.join(os.tmpdir(), workPrefix)),
    outDir: process.env.ROBOT_WEB_OUT || fs.mkdtempSync(path.join(os.tmpdir(), 'robot-web-')),
  };
  before(async () => {
    for (const variable of ['ROBOT_WEB_DIR', ...variables]) {
      assert.ok(process.env[variable], `${variable} must be set`);
    }
    fs.mkdirSync(suite.outDir, { recursive: true });
    suite.browser = await launch();
    suite.site = await serve(process.env.ROBOT_WEB_DIR);
  });
  after(async () => {
    if (suite.browser) {
      await suite.browser.close();
    }
    if (suite.site) {
      suite.site.stop();
    }
    fs.rmSync(suite.work, { recursive: true, force: true });
  });
  return suite;
}

// Opens the page at `url` in a `width` x `height` window and waits until the viewer has drawn
// `frames` frames or has ended.
async function openPage(browser, url, width, height, frames = 2) {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width, height });
  return goTo(page, url, frames);
}

// Opens the page at `url` as a phone shows it, `width` x `height` CSS pixels: a touch screen of
// 2 device pixels per CSS pixel, with a mobile browser's viewport, in a context of its own
// (closed with the page). Waits as openPage does.
async function openPhonePage(browser, url, width, height, frames = 2) {
  const context = await browser.browser.newContext({
    viewport: { width, height }, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  page.on('close', () => context.close().catch(() => {}));
  return goTo(page, url, frames);
}

async function goTo(page, url, frames) {
  page.on('pageerror', (error) => console.error('page error:', error.message));
  await page.goto(url);
  await waitForFrames(page, frames);
  return page;
}

// Waits until the current viewer has drawn `count` frames in all, or has ended.
async function waitForFrames(page, count) {
  await page.waitForFunction(
    (n) => window.robotPage && (window.robotPage.frames >= n ||
                                ['ended', 'failed'].includes(window.robotPage.state)),
    count, { timeout: 60000 });
}

// The next frame the viewer draws, read back before the browser shows it: { width, height,
// rgb }, rows from the bottom, as OpenGL reads them.
async function nextFrame(page) {
  return frameOf(await page.evaluate(readNextFrame));
}

// Run in the page: the next frame the viewer draws, its RGBA bytes in base64 (which every
// driver carries back), as { width, height, data }.
async function readNextFrame() {
  const f = await window.robotPage.nextFrame();
  let binary = '';
  const step = 0x8000;
  for (let i = 0; i < f.rgba.length; i += step) {
    binary += String.fromCharCode.apply(null, f.rgba.subarray(i, i + step));
  }
  return { width: f.width, height: f.height, data: btoa(binary) };
}

// The frame that readNextFrame returned, as { width, height, rgb }.
function frameOf(read) {
  return { width: read.width, height: read.height, rgb: rgbOf(Buffer.from(read.data, 'base64')) };
}

// The pixels of a PNG image (a page screenshot) as { width, height, rgb }, top row first,
// decoded by the browser itself: drawn into a 2D canvas of a blank page and read back.
async function decodePng(browser, png) {
  const page = await browser.context.newPage();
  try {
    return frameOf(await page.evaluate(readPng, png.toString('base64')));
  } finally {
    await page.close();
  }
}

// Run in a page: the pixels of the PNG image `base64`, as readNextFrame returns a frame's.
async function readPng(base64) {
  const picture = new Image();
  picture.src = `data:image/png;base64,${base64}`;
  await picture.decode();
  const canvas = document.createElement('canvas');
  canvas.width = picture.naturalWidth;
  canvas.height = picture.naturalHeight;
  const context = canvas.getContext('2d');
  context.drawImage(picture, 0, 0);
  const rgba = context.getImageData(0, 0, canvas.width, canvas.height).data;
  let binary = '';
  const step = 0x8000;
  for (let i = 0; i < rgba.length; i += step) {
    binary += String.fromCharCode.apply(null, rgba.subarray(i, i + step));
  }
  return { width: canvas.width, height: canvas.height, data: btoa(binary) };
}

// RGB bytes of RGBA bytes.
function rgbOf(rgba) {
  const rgb = Buffer.alloc((rgba.length / 4) * 3);
  for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
    rgb[j] = rgba[i];
    rgb[j + 1] = rgba[i + 1];
    rgb[j + 2] = rgba[i + 2];
  }
  return rgb;
}

// Hands `files` (name -> bytes) to the page as a drop of files from elsewhere.
async function dropFiles(page, files) {
  const payload = Object.entries(files).map(([name, bytes]) => [name, bytes.toString('base64')]);
  const transfer = await page.evaluateHandle((entries) => {
    const data = new DataTransfer();
    for (const [name, base64] of entries) {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      data.items.add(new File([bytes], name));
    }
    return data;
  }, payload);
  await page.dispatchEvent('#viewer', 'drop', { dataTransfer: transfer });
}

// From now on, every text that the converter's line shows is recorded by the page, as it
// changes, in window.convertLines.
async function recordConvertLines(page) {
  await page.evaluate(() => {
    window.convertLines = [];
    new MutationObserver(() => {
      const line = document.getElementById('convert');
      const text = line ? line.firstChild.textContent : '';
      if (text !== window.convertLines[window.convertLines.length - 1]) {
        window.convertLines.push(text);
      }
    }).observe(document.body, { childList: true, characterData: true, subtree: true });
  });
}

// The page's state, frames, starts and the text of its status line ('' while hidden), read
// through `page`: a playwright page, or any driver with the same evaluate(fn).
function pageStatus(page) {
  return page.evaluate(() => ({
    state: window.robotPage.state,
    frames: window.robotPage.frames,
    starts: window.robotPage.starts,
    text: document.getElementById('status').hidden ? ''
                                                   : document.getElementById('status').textContent,
  }));
}

module.exports = { browserSuite, serve, serveCompressed, serveSite, launch, launchProfile,
                   openPage, openPhonePage, waitForFrames, nextFrame, readNextFrame, readPng,
                   frameOf, decodePng, dropFiles, recordConvertLines, pageStatus };
