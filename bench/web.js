// The web page's figures beside the desktop viewer's, taken in one run (`make bench-web`, which
// `make bench` calls): what each must fetch or read to start, time to its first frame, frames
// per second and CPU time per frame while it runs at 1280 x 1024.
//
// The page: build-web/site/ served on 127.0.0.1, in headless Chromium with its software WebGL
// (SwiftShader), counted by the page's own frame counter; CPU is that of all of Chromium's
// processes (browser, renderer, GPU). The desktop viewer: build/robot, full screen on a private
// Xvfb of 1280 x 1024, its swaps counted by the frame probe (preloaded); CPU is that of robot
// and of the X server, which shows its frames. Rounds alternate the two; figures are medians.
//
// Usage: node bench/web.js [--out FILE] [--rounds N] [--seconds S]
// Environment: as for the browser tests (web/test/page.test.js), and ROBOT_BINARY, the desktop
// viewer, and ROBOT_SWAP_COUNTER, the swap counter library.
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { serve, launch, openPage } = require('../web/test/harness.js');

const width = 1280;
const height = 1024;

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}
const outFile = option('--out', '');
const rounds = Number(option('--rounds', '3'));
const seconds = Number(option('--seconds', '10'));
// Frames drawn before measuring, so that start-up work is not counted.
const warmUpSeconds = 2;

const siteDir = process.env.ROBOT_WEB_DIR;
const dataDir = process.env.ROBOT_DATA_DIR;
const robotBinary = process.env.ROBOT_BINARY;
const swapCounter = process.env.ROBOT_SWAP_COUNTER;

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

// One round of the page, in a fresh browser.
async function pageRound(url) {
  const browser = await launch();
  try {
    const page = await browser.context.newPage();
    await page.setViewportSize({ width, height });
    let bytes = 0;
    const sizes = [];
    page.on('requestfinished', (request) => {
      sizes.push(request.sizes().then((size) => {
        bytes += size.responseBodySize + size.responseHeadersSize;
      }));
    });
    await page.goto(url);
    await page.waitForFunction(() => window.robotPage && window.robotPage.frames > 0,
                               null, { timeout: 60000 });
    await Promise.all(sizes);
    const firstFrameMs = await page.evaluate(() => window.robotPage.firstFrameAt);
    await sleep(warmUpSeconds * 1000);
    const frames = () => page.evaluate(() => window.robotPage.frames);
    const before = { frames: await frames(), cpu: cpuSeconds([browser.pid]),
                     at: performance.now() };
    await sleep(seconds * 1000);
    const after = { frames: await frames(), cpu: cpuSeconds([browser.pid]),
                    at: performance.now() };
    const drawn = after.frames - before.frames;
    return {
      bytes,
      firstFrameMs,
      framesPerSecond: drawn / ((after.at - before.at) / 1000),
      cpuMsPerFrame: ((after.cpu - before.cpu) * 1000) / drawn,
    };
  } finally {
    await browser.close();
  }
}

async function main() {
  for (const [name, value] of Object.entries({ ROBOT_WEB_DIR: siteDir, ROBOT_DATA_DIR: dataDir,
                                               ROBOT_BINARY: robotBinary,
                                               ROBOT_SWAP_COUNTER: swapCounter })) {
    if (!value) {
      throw new Error(`${name} must be set`);
    }
  }
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'robot-bench-web-'));
  const site = await serve(siteDir);
  const loadBefore = os.loadavg();
  const desktop = [];
  const web = [];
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
  } finally {
    site.stop();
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
    `${figure(web, 'framesPerSecond', 1)} |`,
    `| CPU per frame | ${figure(desktop, 'cpuMsPerFrame', 1)} ms (robot and Xvfb) | ` +
    `${figure(web, 'cpuMsPerFrame', 1)} ms (all of Chromium's processes) |`,
    '',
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
