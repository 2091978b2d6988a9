// The web page's figures beside the desktop viewer's, taken in one run (`make bench-web`, which
// `make bench` calls): what each must fetch or read to start, time to its first frame, frames
// per second and CPU time per frame while it runs at 1280 x 1024 (the page's with the head
// standing still and turning, the desktop's as it stands still). Beside them, the page's
// baselines, whose program (bench/bare.cpp) only clears and swaps: the floor page, built with
// emscripten's GLUT alone (no emulation of OpenGL 1.1, no layer), and the bare page, built as the
// page's program is; all three timed from navigation to their first frame, in fresh starts of
// each in turn (after the full rounds; each turn starts with another one); the bytes the page
// fetches before its first frame, as served (uncompressed) and as gzip would serve them; the
// page's second visit, served by its service worker; and Lighthouse's audits of the page and the floor page (bench/web_lighthouse.js).
//
// The page: build-web/site/ served on 127.0.0.1, in headless Chromium with its software WebGL
// (SwiftShader), counted by the page's own frame counter; CPU is that of all of Chromium's
// processes (browser, renderer, GPU). The desktop viewer: build/robot, full screen on a private
// Xvfb of 1280 x 1024, its swaps counted by the frame probe (preloaded); CPU is that of robot
// and of the X server, which shows its frames. Rounds alternate the two; figures are medians.
//
// Usage: node bench/web.js [--out FILE] [--rounds N] [--seconds S] [--starts N]
//                          [--lighthouse-runs N]
// Environment: as for the browser tests (web/test/page.test.js), and ROBOT_BINARY, the desktop
// viewer, ROBOT_SWAP_COUNTER, the swap counter library, ROBOT_BARE_PAGE_DIR, the bare page, and
// ROBOT_FLOOR_PAGE_DIR, the floor page.
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');

const { serve, launch } = require('../web/test/harness.js');
const { lighthouseReport } = require('./web_lighthouse.js');

const width = 1280;
const height = 1024;

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}
const outFile = option('--out', '');
const rounds = Number(option('--rounds', '3'));
const seconds = Number(option('--seconds', '10'));
// Starts of each page (the page, the floor page, the bare page), in turns, for their first
// frames: more than the full rounds, as a start is short and scatters much more than a running
// page.
const starts = Number(option('--starts', '12'));
// Lighthouse audits of the page and the floor page in each profile (0: none).
const lighthouseRuns = Number(option('--lighthouse-runs', '3'));
// Frames drawn before measuring, so that start-up work is not counted.
const warmUpSeconds = 2;

const siteDir = process.env.ROBOT_WEB_DIR;
const dataDir = process.env.ROBOT_DATA_DIR;
const robotBinary = process.env.ROBOT_BINARY;
const swapCounter = process.env.ROBOT_SWAP_COUNTER;
const barePageDir = process.env.ROBOT_BARE_PAGE_DIR;
const floorPageDir = process.env.ROBOT_FLOOR_PAGE_DIR;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const ticksPerSecond = 100; // USER_HZ, the unit of /proc/PID/stat's CPU times on Linux

// CPU seconds used so far by the processes `pids` and all their descendants.
function cpuSeconds(pids) {
  const stats = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) {
      continue;
    }
    try {
      const text = fs.readFileSync(`/proc/${entry}/stat`, 'latin1');
      // The command name, in parentheses, may hold blanks: the fields start after it.
      const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
      stats.set(Number(entry), { parent: Number(fields[1]),
                                 ticks: Number(fields[11]) + Number(fields[12]) });
    } catch (e) {
      // The process ended meanwhile.
    }
  }
  const wanted = new Set(pids);
  let grew = true;
  while (grew) {
    grew = false;
    for (const [pid, stat] of stats) {
      if (!wanted.has(pid) && wanted.has(stat.parent)) {
        wanted.add(pid);
        grew = true;
      }
    }
  }
  let ticks = 0;
  for (const pid of wanted) {
    ticks += stats.has(pid) ? stats.get(pid).ticks : 0;
  }
  return ticks / ticksPerSecond;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// Starts a private Xvfb of the benchmark's size; resolves to { display, process }.
function startXvfb() {
  return new Promise((resolve, reject) => {
    const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`,
                                  '-nolisten', 'tcp'],
                         { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    let output = '';
    server.stdio[3].on('data', (chunk) => {
      output += chunk;
      if (output.includes('\n')) {
        resolve({ display: `:${output.trim()}`, process: server });
      }
    });
    server.on('exit', (code) => reject(new Error(`Xvfb ended (${code})`)));
  });
}

// One round of the desktop viewer.
async function desktopRound(work) {
  const xvfb = await startXvfb();
  const swapFile = path.join(work, 'swaps');
  fs.rmSync(swapFile, { force: true });
  const swaps = () => {
    try {
      const [count, firstNs] = fs.readFileSync(swapFile, 'latin1').trim().split(' ').map(Number);
      return { count, firstNs };
    } catch (e) {
      return { count: 0, firstNs: 0 };
    }
  };
  const startedNs = BigInt(Date.now()) * 1000000n;
  const robot = spawn(robotBinary, [], {
    cwd: dataDir, stdio: 'ignore',
    env: { ...process.env, DISPLAY: xvfb.display, LD_PRELOAD: swapCounter,
           ROBOT_SWAP_FILE: swapFile },
  });
  try {
    while (swaps().count === 0) {
      await sleep(5);
    }
    const firstFrameMs = Number(BigInt(swaps().firstNs) - startedNs) / 1e6;
    await sleep(warmUpSeconds * 1000);
    const pids = [robot.pid, xvfb.process.pid];
    const before = { swaps: swaps().count, cpu: cpuSeconds(pids), at: performance.now() };
    await sleep(seconds * 1000);
    const after = { swaps: swaps().count, cpu: cpuSeconds(pids), at: performance.now() };
    const frames = after.swaps - before.swaps;
    return {
      firstFrameMs,
      framesPerSecond: frames / ((after.at - before.at) / 1000),
      cpuMsPerFrame: ((after.cpu - before.cpu) * 1000) / frames,
    };
  } finally {
    robot.kill('SIGKILL');
    xvfb.process.kill();
  }
}

// A second visit to the page open in `page`, once its service worker keeps the site: the page
// opened again (as from a bookmark) and timed to its first frame; and the bytes it fetched from
// the network rather than its worker.
async function secondVisit(page, url) {
  await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller,
                             null, { timeout: 60000 });
  let bytes = 0;
  const sizes = [];
  page.on('requestfinished', (request) => {
    sizes.push(request.response().then((response) => {
      if (response && !response.fromServiceWorker()) {
        return request.sizes().then((size) => {
          bytes += size.responseBodySize + size.responseHeadersSize;
        });
      }
      return null;
    }));
  });
  await page.goto(url);
  await page.waitForFunction(() => window.robotPage && window.robotPage.frames > 0,
                             null, { timeout: 60000 });
  await Promise.all(sizes);
  return { bytes, firstFrameMs: await page.evaluate(() => window.robotPage.firstFrameAt) };
}

// One round of a page (the viewer's, or with `firstFrameOnly` the bare one), in a fresh browser
// whose pages may register service workers; with `again`, the page's second visit too
// (secondVisit).
async function pageRound(url, firstFrameOnly = false, again = false) {
  const browser = await launch([], 'allow');
  try {
    const page = await browser.context.newPage();
    await page.setViewportSize({ width, height });
    let bytes = 0;
    const sizes = [];
    const fetched = [];
    page.on('requestfinished', (request) => {
      fetched.push(new URL(request.url()).pathname);
      sizes.push(request.sizes().then((size) => {
        bytes += size.responseBodySize + size.responseHeadersSize;
      }));
    });
    await page.goto(url);
    await page.waitForFunction(() => window.robotPage && window.robotPage.frames > 0,
                               null, { timeout: 60000 });
    await Promise.all(sizes);
    const { firstFrameMs, readyMs, startedMs } = await page.evaluate(() => ({
      firstFrameMs: window.robotPage.firstFrameAt, readyMs: window.robotPage.readyAt,
      startedMs: window.robotPage.startedAt }));
    if (firstFrameOnly) {
      return { bytes, firstFrameMs, readyMs, startedMs, fetched,
               second: again ? await secondVisit(page, url) : null };
    }
    // Frames and CPU over `seconds`, after `warmUpSeconds` of frames.
    const frames = () => page.evaluate(() => window.robotPage.frames);
    const measure = async () => {
      await sleep(warmUpSeconds * 1000);
      const before = { frames: await frames(), cpu: cpuSeconds([browser.pid]),
                       at: performance.now() };
      await sleep(seconds * 1000);
      const after = { frames: await frames(), cpu: cpuSeconds([browser.pid]),
                      at: performance.now() };
      const drawn = after.frames - before.frames;
      return { framesPerSecond: drawn / ((after.at - before.at) / 1000),
               cpuMsPerFrame: ((after.cpu - before.cpu) * 1000) / drawn };
    };
    // The head standing still, as the viewer starts: its unchanged frames are not sent to WebGL
    // again. Then turning (q): every frame is drawn, as the desktop viewer draws every frame.
    const still = await measure();
    await page.keyboard.press('q');
    const turning = await measure();
    return {
      bytes,
      firstFrameMs,
      readyMs,
      startedMs,
      fetched,
      framesPerSecond: turning.framesPerSecond,
      cpuMsPerFrame: turning.cpuMsPerFrame,
      stillFramesPerSecond: still.framesPerSecond,
      stillCpuMsPerFrame: still.cpuMsPerFrame,
    };
  } finally {
    await browser.close();
  }
}

// The bytes of the site's files that a page fetched, as a static server sends them and as gzip
// (its default level, as servers that compress use) would: [{ file, raw, gzip }].
function servedBytes(dir, fetched) {
  const files = [...new Set(fetched.map((name) => (name === '/' ? 'index.html' : name.slice(1))))];
  return files.filter((file) => fs.existsSync(path.join(dir, file))).map((file) => {
    const bytes = fs.readFileSync(path.join(dir, file));
    return { file, raw: bytes.length, gzip: zlib.gzipSync(bytes).length };
  });
}

// The page beside its baselines: the first frame, and the bytes before it.
function baselineReport(web, floor, bare) {
  const firstFrame = (results) => median(results.map((r) => r.firstFrameMs));
  // The steps of each start, medians of each: download and compile (and, for the page, its
  // files), the start-up routine, and the first frame.
  const steps = (results) => [
    median(results.map((r) => r.readyMs)),
    median(results.map((r) => r.startedMs - r.readyMs)),
    median(results.map((r) => r.firstFrameMs - r.startedMs)),
    firstFrame(results),
  ].map((ms) => `${ms.toFixed(0)} ms`).join(' | ');
  const files = servedBytes(siteDir, web[0].fetched);
  const floorFiles = servedBytes(floorPageDir, floor[0].fetched);
  const bareFiles = servedBytes(barePageDir, bare[0].fetched);
  const sum = (list, key) => list.reduce((total, entry) => total + entry[key], 0);
  const kib = (n) => `${(n / 1024).toFixed(1)} KiB`;
  const all = (name, list) => `| ${name}, all (${list.map((f) => f.file).join(', ')}) | ` +
    `${kib(sum(list, 'raw'))} | ${kib(sum(list, 'gzip'))} |`;
  return [
    `## The page beside the floor page and the bare page`,
    '',
    `First frame after navigation start, medians of ${web.length} fresh starts of each, in ` +
    `turns: the page ${firstFrame(web).toFixed(0)} ms, the floor page ` +
    `${firstFrame(floor).toFixed(0)} ms (emscripten's GLUT alone, clear and swap), the bare ` +
    `page ${firstFrame(bare).toFixed(0)} ms (the same program built as the page's is). The ` +
    `page takes ${(firstFrame(web) / firstFrame(floor)).toFixed(2)} x the floor page, ` +
    `${(firstFrame(web) / firstFrame(bare)).toFixed(2)} x the bare page.`,
    '',
    '| | ready: fetched, compiled (ms after navigation start) | start-up (main) | ' +
    'to the first frame drawn | first frame |',
    '|---|---|---|---|---|',
    `| the page | ${steps(web)} |`,
    `| the floor page | ${steps(floor)} |`,
    `| the bare page | ${steps(bare)} |`,
    '',
    `A second visit to the page (opened again in the same browser, once its service worker ` +
    `keeps the site): its first frame ${firstFrame(web.map((r) => r.second)).toFixed(0)} ms ` +
    `after navigation start (median), with ` +
    `${(median(web.map((r) => r.second.bytes)) / 1024).toFixed(1)} KiB from the network ` +
    `(the rest from the worker's cache).`,
    '',
    'The first load, file by file, as served and as gzip (its default level) serves it:',
    '',
    '| file | as served | gzipped |',
    '|---|---|---|',
    ...files.map((f) => `| ${f.file} | ${kib(f.raw)} | ${kib(f.gzip)} |`),
    `| **the page, all** | ${kib(sum(files, 'raw'))} | ${kib(sum(files, 'gzip'))} |`,
    all('the floor page', floorFiles),
    all('the bare page', bareFiles),
    '',
  ];
}

async function main() {
  for (const [name, value] of Object.entries({ ROBOT_WEB_DIR: siteDir, ROBOT_DATA_DIR: dataDir,
                                               ROBOT_BINARY: robotBinary,
                                               ROBOT_SWAP_COUNTER: swapCounter,
                                               ROBOT_BARE_PAGE_DIR: barePageDir,
                                               ROBOT_FLOOR_PAGE_DIR: floorPageDir })) {
    if (!value) {
      throw new Error(`${name} must be set`);
    }
  }
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'robot-bench-web-'));
  const site = await serve(siteDir);
  const bareSite = await serve(barePageDir);
  const floorSite = await serve(floorPageDir);
  const loadBefore = os.loadavg();
  const desktop = [];
  const web = [];
  // Fresh starts of the page, the floor page and the bare page.
  const startsOf = [[], [], []];
  const urls = [site.url, floorSite.url, bareSite.url];
  try {
    for (let round = 0; round < rounds; round++) {
      // Each round starts with the other one, so that a slow moment falls on both alike.
      if (round % 2 === 0) {
        desktop.push(await desktopRound(work));
        web.push(await pageRound(site.url));
      } else {
        web.push(await pageRound(site.url));
        desktop.push(await desktopRound(work));
      }
      console.error(`round ${round + 1} of ${rounds} done`);
    }
    for (let turn = 0; turn < starts; turn++) {
      // Each turn starts with the next page in line.
      for (let k = 0; k < urls.length; k++) {
        const which = (turn + k) % urls.length;
        startsOf[which].push(await pageRound(urls[which], true, which === 0));
      }
    }
    console.error(`${starts} starts of the page, the floor page and the bare page done`);
  } finally {
    site.stop();
    bareSite.stop();
    floorSite.stop();
    fs.rmSync(work, { recursive: true, force: true });
  }

  const desktopBytes = [robotBinary, path.join(dataDir, 'head.obj'),
                        path.join(dataDir, 'wall7.bmp')]
    .reduce((sum, file) => sum + fs.statSync(file).size, 0);
  const figure = (results, key, digits) => median(results.map((r) => r[key])).toFixed(digits);
  const kib = (n) => `${(n / 1024).toFixed(0)} KiB`;
  const report = [
    `# The web page beside the desktop viewer`,
    '',
    `${rounds} rounds of each, ${seconds} s measured after ${warmUpSeconds} s of warm-up, ` +
    `at ${width} x ${height}; medians. ${os.cpus().length} CPUs (${os.cpus()[0].model}); ` +
    `load average ${loadBefore.map((n) => n.toFixed(2)).join(', ')} before, ` +
    `${os.loadavg().map((n) => n.toFixed(2)).join(', ')} after (1, 5, 15 minutes).`,
    '',
    '| | desktop viewer (llvmpipe, Xvfb) | web page (headless Chromium, SwiftShader) |',
    '|---|---|---|',
    `| bytes to start | ${kib(desktopBytes)} read (robot, head.obj, wall7.bmp) | ` +
    `${kib(median(web.map((r) => r.bytes)))} downloaded |`,
    `| first frame | ${figure(desktop, 'firstFrameMs', 0)} ms after process start | ` +
    `${figure(web, 'firstFrameMs', 0)} ms after navigation start |`,
    `| frames per second | ${figure(desktop, 'framesPerSecond', 1)} | ` +
    `${figure(web, 'framesPerSecond', 1)} with the head turning, ` +
    `${figure(web, 'stillFramesPerSecond', 1)} with it still |`,
    `| CPU per frame | ${figure(desktop, 'cpuMsPerFrame', 1)} ms (robot and Xvfb) | ` +
    `${figure(web, 'cpuMsPerFrame', 1)} ms (all of Chromium's processes) with the head ` +
    `turning; ${figure(web, 'stillCpuMsPerFrame', 1)} ms with it still, its unchanged frames ` +
    'not drawn again |',
    '',
    ...baselineReport(...startsOf),
    ...(lighthouseRuns > 0 ? await lighthouseReport(siteDir, floorPageDir, lighthouseRuns) : []),
  ].join('\n');
  process.stdout.write(report);
  if (outFile) {
    fs.mkdirSync(path.dirname(outFile), { recursive: true });
    fs.writeFileSync(outFile, report);
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
