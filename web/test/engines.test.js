// The page's core browser tests, written once over the engine layer (engines.js) and run in the
// engine that ROBOT_ENGINE names (chromium, firefox or webkit): the start frame against the
// desktop program's, the keys and Esc, the line of a failed start, a dropped model converted
// and shown, and a reload without the network after one visit. What an engine lacks of what the
// page uses is skipped, saying which engine and why.
//
// Run by `make test-web` (one CTest test per engine): node --test web/test/engines.test.js, with
//   ROBOT_ENGINE      the engine
//   ROBOT_WEB_DIR     the built site (build-web/site)
//   ROBOT_REFERENCE   the web_reference_frame program of the desktop build
//   ROBOT_DATA_DIR    the shipped head.obj and wall7.bmp (data)
//   ROBOT_IMPORT      the native robot-import
//   ROBOT_WEB_OUT     where each engine's screenshots, and the frames of a failed comparison, go
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, test } = require('node:test');

const { launchEngine, waitFor } = require('./engines.js');
const { serve, serveSite, readNextFrame, readPng, frameOf, pageStatus } =
  require('./harness.js');
const { assertStartsOffline } = require('./offline.js');
const { writePpm, readPpm, flipRows, compare, levels, largestShare, headPixels } =
  require('./frames.js');
const { stl } = require('./models.js');

const engineName = process.env.ROBOT_ENGINE;
const siteDir = process.env.ROBOT_WEB_DIR;
const dataDir = process.env.ROBOT_DATA_DIR;
// The page's size in these tests, CSS pixels.
const [width, height] = [800, 600];

const work = fs.mkdtempSync(path.join(os.tmpdir(), `robot-engine-${engineName}-`));
const outDir = process.env.ROBOT_WEB_OUT || fs.mkdtempSync(path.join(os.tmpdir(), 'robot-web-'));
let engine = null;
let site = null;

before(async () => {
  for (const variable of ['ROBOT_ENGINE', 'ROBOT_WEB_DIR', 'ROBOT_REFERENCE', 'ROBOT_DATA_DIR',
                          'ROBOT_IMPORT']) {
    assert.ok(process.env[variable], `${variable} must be set`);
  }
  fs.mkdirSync(outDir, { recursive: true });
  engine = await launchEngine(engineName);
  console.log(`${engineName}: ${engine.version}`);
  site = await serve(siteDir);
});

after(async () => {
  if (engine) {
    await engine.close();
  }
  if (site) {
    site.stop();
  }
  fs.rmSync(work, { recursive: true, force: true });
});

// A model to drop: a tetrahedron, z up (as an STL from a CAD program has it), leaning so that its
// turn shows.
const tetrahedron = {
  positions: [-1, -1, 0, 1.4, -0.8, 0, 0, 1.2, 0, 0.5, 0.2, 2.5],
  indices: [0, 2, 1, 0, 1, 3, 1, 2, 3, 2, 0, 3],
};

// A folder of the test's own with `files` (name -> bytes) in it.
let folders = 0;
function folderWith(files) {
  const dir = path.join(work, `case-${folders++}`);
  fs.mkdirSync(dir);
  for (const [name, bytes] of Object.entries(files)) {
    fs.writeFileSync(path.join(dir, name), bytes);
  }
  return dir;
}

// The desktop program's frames at the tests' size, in a folder with the shipped files but for
// `files`, given `actions` (web_reference_frame's), in which "capture" stands for a captured
// frame.
function desktopFrames(files, actions) {
  const dir = folderWith({
    'head.obj': fs.readFileSync(path.join(dataDir, 'head.obj')),
    'wall7.bmp': fs.readFileSync(path.join(dataDir, 'wall7.bmp')),
    ...files,
  });
  let captures = 0;
  const args = actions.map((action) => (action === 'capture'
    ? `capture:${path.join(dir, `frame-${captures++}.ppm`)}` : action));
  execFileSync(process.env.ROBOT_REFERENCE, [dir, String(width), String(height), ...args],
               { stdio: ['ignore', 'inherit', 'inherit'], timeout: 60000 });
  return Array.from({ length: captures }, (_, k) => readPpm(path.join(dir, `frame-${k}.ppm`)));
}

// Opens the page at `url` and waits until the viewer has drawn two frames, or has failed.
async function openPage(url = site.url) {
  const tab = await engine.open(url, width, height);
  await waitFor(tab, () => window.robotPage &&
    (window.robotPage.frames >= 2 || ['ended', 'failed'].includes(window.robotPage.state)));
  return tab;
}

// Skips the test `t` when the engine lacks `feature`, saying which engine and why; true then.
function lacking(t, feature) {
  const reason = engine.lacks[feature];
  if (reason) {
    t.skip(`${engineName} lacks ${feature}: ${reason}`);
  }
  return Boolean(reason);
}

// The next frame that the page draws, top row first.
async function pageFrame(tab) {
  return flipRows(frameOf(await tab.evaluate(readNextFrame)));
}

// The page as the screen shows it (a screenshot of the viewport, which the canvas fills), kept
// as `name`.png in the results for a look.
async function screenFrame(tab, name) {
  // What the page has changed is painted first.
  await tab.evaluate(() => new Promise((resolve) => requestAnimationFrame(
    () => requestAnimationFrame(resolve))));
  const png = await tab.screenshot();
  fs.writeFileSync(path.join(outDir, `${engineName}-${name}.png`), png);
  return frameOf(await tab.evaluate(readPng, png.toString('base64')));
}

// The mean column of the head's pixels.
function headColumn(frame) {
  const pixels = headPixels(frame);
  assert.ok(pixels.length > 100, 'the head is seen');
  return pixels.reduce((sum, i) => sum + (i / 3) % frame.width, 0) / pixels.length;
}

// Asserts that the page's frame matches the desktop's within the page's tolerance; writes both,
// for a look, when not.
function assertMatches(pageImage, desktopImage, name) {
  const { share, largest } = compare(pageImage, desktopImage, levels);
  console.log(`${engineName} ${name}: ${(share * 100).toFixed(3)} % of pixels differ by more ` +
              `than ${levels} levels, largest difference ${largest}`);
  if (share > largestShare) {
    writePpm(path.join(outDir, `${engineName}-${name}-page.ppm`), pageImage);
    writePpm(path.join(outDir, `${engineName}-${name}-desktop.ppm`), desktopImage);
  }
  assert.ok(share <= largestShare, `${engineName} ${name}: ${(share * 100).toFixed(3)} % of ` +
                                   `pixels differ by more than ${levels} levels`);
}

// Hands `files` (name -> bytes) to the page as a drop of files from elsewhere: a drop event with
// them, made in the page.
function dropFiles(tab, files) {
  const payload = Object.entries(files).map(([name, bytes]) => [name, bytes.toString('base64')]);
  return tab.evaluate((entries) => {
    const data = new DataTransfer();
    for (const [name, base64] of entries) {
      data.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name));
    }
    document.getElementById('viewer').dispatchEvent(
      new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, payload);
}

// What the page uses of the browser, each run in the page: true when the engine has it.
const features = {
  webgl: () => Boolean(document.createElement('canvas').getContext('webgl')),
  serviceWorker: () => window.isSecureContext && 'serviceWorker' in navigator &&
                       typeof caches === 'object',
};

test(`${engineName}: the engine lacks of what the page uses exactly what engines.js says`,
     async () => {
  const tab = await openPage();
  try {
    for (const [feature, probe] of Object.entries(features)) {
      const has = await tab.evaluate(probe);
      assert.equal(has, !engine.lacks[feature],
                   `${engineName} ${has ? 'has' : 'lacks'} ${feature}` +
                   (engine.lacks[feature] ? ` (engines.js: ${engine.lacks[feature]})` : ''));
    }
  } finally {
    await tab.close();
  }
});

test(`${engineName}: the start frame is the desktop's, read back and on the screen`,
     async (t) => {
  if (lacking(t, 'webgl')) {
    return;
  }
  const tab = await openPage();
  try {
    const status = await pageStatus(tab);
    assert.deepEqual([status.state, status.text], ['running', '']);
    const canvas = await tab.evaluate(() => {
      const c = document.getElementById('viewer');
      return [c.width, c.height];
    });
    assert.deepEqual(canvas, [width, height]);
    const [desktop] = desktopFrames({}, ['capture']);
    assert.ok(headPixels(desktop).length > 1000, 'the desktop shows the head');
    assertMatches(await pageFrame(tab), desktop, 'start');
    // What the engine shows, once the note (at the bottom, over the frame) is gone, as it goes
    // after a few seconds.
    await tab.evaluate(() => {
      document.getElementById('note').classList.add('gone');
      // Its fade takes 0.6 s.
      return new Promise((resolve) => setTimeout(resolve, 1000));
    });
    assertMatches(await screenFrame(tab, 'start'), desktop, 'start-on-screen');
  } finally {
    await tab.close();
  }
});

test(`${engineName}: Right moves the head right as on the desktop, Esc ends the viewer and ` +
     'Enter starts it again', async (t) => {
  if (lacking(t, 'webgl')) {
    return;
  }
  const tab = await openPage();
  try {
    const start = await pageFrame(tab);
    await tab.press('ArrowRight');
    await waitFor(tab, () => window.robotPage.keyFrames.some((k) => k.key === 'ArrowRight'));
    const right = await pageFrame(tab);
    assert.ok(headColumn(right) > headColumn(start) + 10, 'the head moved to the right');
    const [desktop] = desktopFrames({}, ['special:Right', 'capture']);
    assertMatches(right, desktop, 'right');

    await tab.press('Escape');
    await waitFor(tab, () => window.robotPage.state !== 'running');
    const ended = await pageStatus(tab);
    assert.equal(ended.state, 'ended');
    assert.match(ended.text, /viewer has ended.*start it again/);
    await tab.press('Enter');
    await waitFor(tab, () => window.robotPage.starts === 2 && window.robotPage.frames >= 2);
    assert.deepEqual(await pageStatus(tab).then((s) => [s.state, s.text]), ['running', '']);
  } finally {
    await tab.close();
  }
});

test(`${engineName}: without robot.wasm on the server the page says so in its line`, async () => {
  const dir = path.join(work, 'no-wasm');
  fs.mkdirSync(dir);
  for (const file of fs.readdirSync(siteDir)) {
    if (file !== 'robot.wasm') {
      fs.copyFileSync(path.join(siteDir, file), path.join(dir, file));
    }
  }
  const server = await serve(dir);
  try {
    const tab = await openPage(server.url);
    try {
      const status = await pageStatus(tab);
      assert.deepEqual([status.state, status.frames], ['failed', 0]);
      assert.match(status.text, new RegExp(
        '^The viewer could not be started: robot\\.wasm could not be downloaded: the server ' +
        'answered 404 File not found.*Reloading the page may help\\.$'));
      await screenFrame(tab, 'no-wasm');
    } finally {
      await tab.close();
    }
  } finally {
    server.stop();
  }
});

test(`${engineName}: with WebGL turned off the page says that this browser cannot draw 3D ` +
     'here, and what helps', async () => {
  const withoutWebgl = await launchEngine(engineName, { webgl: false });
  try {
    const tab = await withoutWebgl.open(site.url, width, height);
    await waitFor(tab, () => window.robotPage && window.robotPage.state === 'failed');
    assert.equal(await tab.evaluate(features.webgl), false, 'WebGL is off');
    // And a moment later, the line is still the same: nothing else went wrong meanwhile.
    await tab.evaluate(() => new Promise((resolve) => setTimeout(resolve, 1000)));
    const status = await pageStatus(tab);
    assert.equal(status.frames, 0);
    assert.match(status.text, /cannot draw 3D.*hardware acceleration.*another browser/);
    await screenFrame(tab, 'no-webgl');
    await tab.close();
  } finally {
    await withoutWebgl.close();
  }
});

test(`${engineName}: a dropped STL is converted on the page and shows as the native ` +
     'robot-import\'s head.obj does on the desktop', async (t) => {
  if (lacking(t, 'webgl')) {
    return;
  }
  const model = stl(tetrahedron);
  const dir = folderWith({ 'ball.stl': model });
  execFileSync(process.env.ROBOT_IMPORT, ['model', 'ball.stl'], { cwd: dir, stdio: 'ignore' });
  const [desktop] = desktopFrames({ 'head.obj': fs.readFileSync(path.join(dir, 'head.obj')) },
                                  ['capture']);
  const [shipped] = desktopFrames({}, ['capture']);
  const apart = compare(desktop, shipped, levels).share;
  assert.ok(apart > 2 * largestShare,
            `the model shows differently from the head: ${(apart * 100).toFixed(3)} % apart`);
  const tab = await openPage();
  try {
    await dropFiles(tab, { 'ball.stl': model });
    await waitFor(tab, () => window.robotConvert &&
                  ['done', 'failed'].includes(window.robotConvert.state.state), [], 120000);
    const line = await tab.evaluate(() => document.getElementById('convert').textContent);
    assert.match(line, /head\.obj: 4 vertices, .* 4 triangles; centred, 200 units tall/);
    await waitFor(tab, () => window.robotPage.starts === 2 && window.robotPage.frames >= 2);
    const frame = await pageFrame(tab);
    assertMatches(frame, desktop, 'dropped');
    await screenFrame(tab, 'dropped');
  } finally {
    await tab.close();
  }
});

test(`${engineName}: after one visit, with the server stopped, a reload starts the viewer with ` +
     'the desktop\'s frame and says no failure', async (t) => {
  if (lacking(t, 'serviceWorker') || lacking(t, 'webgl')) {
    return;
  }
  const [desktop] = desktopFrames({}, ['capture']);
  // A server of its own (an origin the engine has not visited), from a folder of the host.
  const server = await serveSite(siteDir, { prefix: '/robot/' });
  try {
    const tab = await openPage(server.url);
    try {
      await assertStartsOffline(tab, server, desktop);
      await screenFrame(tab, 'offline');
    } finally {
      await tab.close();
    }
  } finally {
    await server.stop();
  }
});
