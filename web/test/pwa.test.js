// Browser tests of the page as an app: installable, started and converting without the network
// after one visit, moving whole to a new version, and as it was where no service worker can be
// had. Each test runs Debian's Chromium (headless, software WebGL) with a profile of its own in
// a folder, as a person's browser keeps one (an incognito window is never installable), and
// serves the site from a folder of the host, /robot/, as it is published.
//
// Run by `make test-web`: node --test web/test/pwa.test.js, with
//   ROBOT_WEB_DIR     the built site (build-web/site)
//   ROBOT_REFERENCE   the web_reference_frame program of the desktop build
//   ROBOT_DATA_DIR    the shipped head.obj and wall7.bmp (data)
//   ROBOT_IMPORT      the native robot-import
//   ROBOT_CMAKE       cmake, which writes a second build's service worker
//   ROBOT_WEB_OUT     where frames of a failed comparison are written
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, test } = require('node:test');

const { serveSite, launchProfile, nextFrame, dropFiles, decodePng } = require('./harness.js');
const { writePpm, flipRows, compare, levels, largestShare } = require('./frames.js');
const { folderWith: newFolder, convertNatively: convertNativelyIn,
        desktopFrame: desktopFrameOf } = require('./desktop.js');
const { untilKept, untilDrawn, until, pageStatus, assertStartsOffline } = require('./offline.js');
const { sphere, stl } = require('./models.js');
const { audit } = require('../../bench/web_lighthouse.js');

const siteDir = process.env.ROBOT_WEB_DIR;
const dataDir = process.env.ROBOT_DATA_DIR;
const cmake = process.env.ROBOT_CMAKE || 'cmake';
const outDir = process.env.ROBOT_WEB_OUT || fs.mkdtempSync(path.join(os.tmpdir(), 'robot-web-'));
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'robot-pwa-test-'));

// The folder of the host that the site is served from.
const prefix = '/robot/';
// The page's size in these tests, CSS pixels (1 device pixel each).
const [width, height] = [800, 600];
// The converter's files, which the worker keeps at their first use.
const converterFiles = ['convert.js', 'convert_worker.js', 'convert_run.js', 'robot-import.js',
                        'robot-import.wasm'];

before(() => {
  for (const variable of ['ROBOT_WEB_DIR', 'ROBOT_REFERENCE', 'ROBOT_DATA_DIR', 'ROBOT_IMPORT']) {
    assert.ok(process.env[variable], `${variable} must be set`);
  }
  fs.mkdirSync(outDir, { recursive: true });
});
after(() => fs.rmSync(work, { recursive: true, force: true }));

// A folder of the test's own with `files` (name -> bytes) in it.
const folderWith = (files) => newFolder(work, files);

// The desktop viewer's first frame at the tests' size with the shipped files but for `files`.
const desktopFrame = (files = {}) => desktopFrameOf(work, files, width, height);

// The native robot-import's head.obj of the model `name` (bytes `model`).
const convertNatively = (name, model) => convertNativelyIn(work, 'model', name, { [name]: model });

// Asserts that the page's next frame is `desktop` within the page's tolerance.
async function assertShows(page, desktop, name) {
  const frame = flipRows(await nextFrame(page));
  const { share } = compare(frame, desktop, levels);
  console.log(`${name}: ${(share * 100).toFixed(3)} % of pixels differ by more than ${levels}`);
  if (share > largestShare) {
    writePpm(path.join(outDir, `${name}-page.ppm`), frame);
    writePpm(path.join(outDir, `${name}-desktop.ppm`), desktop);
  }
  assert.ok(share <= largestShare, `${name}: ${(share * 100).toFixed(3)} % of pixels differ`);
}

// Runs `body({ browser, site, page, errors })`: a browser with a fresh profile of its own
// (Chromium's switches `args` as well), the site folder `dir` served at /robot/ of 127.0.0.1,
// and the page opened there, its viewer drawn. Everything is closed at the end.
async function withVisit(body, { dir = siteDir, args = [], url = null } = {}) {
  const site = await serveSite(dir, { prefix });
  const profile = fs.mkdtempSync(path.join(work, 'profile-'));
  const browser = await launchProfile(profile, args);
  try {
    const page = browser.context.pages()[0] || await browser.context.newPage();
    await page.setViewportSize({ width, height });
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(url ? url(site) : site.url);
    await untilDrawn(page);
    await body({ browser, site, page, errors });
  } finally {
    await browser.close();
    await site.stop();
  }
}

function sha256(bytes) {
  return crypto.createHash('sha256').update(bytes).digest('hex');
}

// The files kept by the page's origin, cache by cache: { cache name: { file name: SHA-256 } }.
function keptFiles(page) {
  return page.evaluate(async () => {
    const hex = (buffer) => Array.from(new Uint8Array(buffer),
                                       (b) => b.toString(16).padStart(2, '0')).join('');
    const kept = {};
    for (const name of await caches.keys()) {
      const cache = await caches.open(name);
      kept[name] = {};
      for (const request of await cache.keys()) {
        const bytes = await (await cache.match(request)).arrayBuffer();
        kept[name][request.url.split('/').pop()] =
          hex(await crypto.subtle.digest('SHA-256', bytes));
      }
    }
    return kept;
  });
}

// The version named in a site's service worker (its first line gives the site's files).
function versionOf(dir) {
  const first = fs.readFileSync(path.join(dir, 'service_worker.js'), 'utf8').split('\n')[0];
  return JSON.parse(/^self\.robotSite=(.*);$/.exec(first)[1]).version;
}

// Waits for the converter to have finished with the dropped files; returns its state and line.
async function converted(page) {
  await page.waitForFunction(() => window.robotConvert &&
                             ['done', 'failed'].includes(window.robotConvert.state.state),
                             null, { timeout: 120000 });
  return page.evaluate(() => ({ state: window.robotConvert.state.state,
                                line: document.getElementById('convert').textContent }));
}

// The head's pixels on an icon, RGB rows from the top: lit green, clearly greener than red and
// blue (the wall behind it is grey stone). Each as [column, row].
function headPixelsOf(picture) {
  const pixels = [];
  for (let i = 0; i < picture.rgb.length; i += 3) {
    const [r, g, b] = [picture.rgb[i], picture.rgb[i + 1], picture.rgb[i + 2]];
    if (g > 40 && g > 2 * r && g > 2 * b) {
      pixels.push([(i / 3) % picture.width, Math.floor(i / 3 / picture.width)]);
    }
  }
  return pixels;
}

test('Chromium finds the page installable from a folder of the site; the manifest names the ' +
     'page and its colours, and its icons, drawn by make_icon, load at their stated sizes, the ' +
     'maskable one with the head inside the circle that every mask keeps', async () => {
  await withVisit(async ({ browser, page }) => {
    const cdp = await browser.context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);

    const { manifestUrl, manifest, background, theme } = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      return {
        manifestUrl: link.href,
        manifest: await (await fetch(link.href)).json(),
        background: getComputedStyle(document.body).backgroundColor,
        theme: document.querySelector('meta[name="theme-color"]').content,
      };
    });
    assert.equal(new URL(manifestUrl).pathname, `${prefix}manifest.webmanifest`);
    assert.equal(manifest.display, 'fullscreen');
    // Relative: the site works from any folder of any host.
    assert.equal(manifest.start_url, './');
    assert.equal(manifest.scope, './');
    assert.ok(manifest.name && manifest.short_name && manifest.description);
    const rgb = (hex) => `rgb(${[1, 3, 5].map((k) => parseInt(hex.slice(k, k + 2), 16))
      .join(', ')})`;
    assert.equal(rgb(manifest.background_color), background, 'the page\'s background');
    assert.equal(manifest.theme_color, theme, 'the page\'s theme colour');

    const sides = [];
    for (const icon of manifest.icons) {
      const address = new URL(icon.src, manifestUrl).href;
      const [side, other] = icon.sizes.split('x').map(Number);
      assert.equal(side, other, `${icon.src} is square`);
      sides.push(`${side} ${icon.purpose}`);
      // As served is what make_icon wrote (packaging/CMakeLists.txt tests that it still does).
      const served = Buffer.from(await page.evaluate(async (url) =>
        Array.from(new Uint8Array(await (await fetch(url)).arrayBuffer())), address));
      assert.deepEqual(served, fs.readFileSync(path.join(dataDir, '..', 'web', icon.src)));
      const picture = await decodePng(browser, served);
      assert.deepEqual([picture.width, picture.height], [side, side], `${icon.src}'s size`);
      const head = headPixelsOf(picture);
      assert.ok(head.length > side * side / 20, `${icon.src} shows the head`);
      if (icon.purpose === 'maskable') {
        // A mask keeps at least the circle of 80 % of the side about the middle.
        const outside = head.filter(([x, y]) =>
          Math.hypot(x + 0.5 - side / 2, y + 0.5 - side / 2) > 0.4 * side);
        assert.deepEqual(outside, [], 'the head is within the maskable icon\'s safe circle');
      }
    }
    assert.deepEqual(sides.sort(), ['192 any', '512 any', '512 maskable']);
  });
});

test('after one visit a service worker controls the page, and with the server stopped a reload ' +
     'draws the frame of a normal start and says no failure', async () => {
  const desktop = desktopFrame();
  await withVisit(async ({ page, site, errors }) => {
    await assertShows(page, desktop, 'online-start');
    await assertStartsOffline(page, site, desktop);
    assert.deepEqual(errors, [], 'no uncaught page error');
  });
});

test('a file in neither the cache nor the network gets its line, as without a worker',
     async () => {
  await withVisit(async ({ page, site }) => {
    await untilKept(page);
    const version = versionOf(siteDir);
    await page.evaluate(async (name) => {
      await (await caches.open(name)).delete(new URL('robot.wasm', location.href).href);
    }, `robot-${version}`);
    await site.stop();
    try {
      await page.reload();
      await untilDrawn(page);
      const status = await pageStatus(page);
      assert.equal(status.state, 'failed');
      assert.match(status.text, new RegExp('^The viewer could not be started: robot\\.wasm ' +
                                           'could not be downloaded: the connection failed'));
    } finally {
      await site.start();
    }
  });
});

test('a model converted once online, then with the server stopped another model dropped on ' +
     'the reloaded page converts and shows', async () => {
  const models = [['little.stl', stl(sphere(8, 6))], ['ball.stl', stl(sphere(16, 10))]];
  const desktops = models.map(([name, model]) =>
    desktopFrame({ 'head.obj': convertNatively(name, model) }));
  await withVisit(async ({ page, site, errors }) => {
    await untilKept(page);
    for (const [k, [name, model]] of models.entries()) {
      if (k === 1) {
        await site.stop();
        await page.reload();
        await untilDrawn(page);
      }
      await dropFiles(page, { [name]: model });
      const result = await converted(page);
      assert.equal(result.state, 'done', result.line);
      await page.waitForFunction(() => window.robotPage.starts === 2 &&
                                       window.robotPage.frames >= 2);
      await assertShows(page, desktops[k], `converted-${k === 0 ? 'online' : 'offline'}`);
    }
    await site.start();
    assert.deepEqual(errors, [], 'no uncaught page error');
  });
});

// A second build of the site: the first's files with other content (a mark that the page's
// scripts leave where a test can see it, an HTML comment, a WebAssembly custom section), and its
// service worker written anew by the build's own script.
function secondBuild() {
  const dir = path.join(work, 'second-build');
  fs.mkdirSync(dir);
  for (const name of fs.readdirSync(siteDir)) {
    fs.copyFileSync(path.join(siteDir, name), path.join(dir, name));
  }
  fs.appendFileSync(path.join(dir, 'page.js'), '\nwindow.robotPageBuild = 2;\n');
  fs.appendFileSync(path.join(dir, 'robot.js'), '\nwindow.robotProgramBuild = 2;\n');
  const page = fs.readFileSync(path.join(dir, 'index.html'), 'utf8');
  fs.writeFileSync(path.join(dir, 'index.html'), page.replace('</body>', '<!-- 2 -->\n</body>'));
  // A custom section (id 0): its size, its name's length and name, and its bytes.
  const payload = Buffer.from('\x05build2', 'latin1');
  fs.appendFileSync(path.join(dir, 'robot.wasm'), Buffer.concat([Buffer.from([0, payload.length]),
                                                                 payload]));
  const worker = fs.readFileSync(path.join(siteDir, 'service_worker.js'), 'utf8');
  const script = path.join(work, 'service_worker.min.js');
  fs.writeFileSync(script, worker.slice(worker.indexOf('\n') + 1));
  execFileSync(cmake, [`-DSITE=${dir}`, `-DSCRIPT=${script}`,
                       `-DOUT=${path.join(dir, 'service_worker.js')}`,
                       '-P', path.join(__dirname, '..', 'service_worker.cmake')]);
  return dir;
}

test('a new build served in place of the old: the page says that a new version is ready, and ' +
     'after a reload every file is the new build\'s', async () => {
  const second = secondBuild();
  const [oldVersion, newVersion] = [versionOf(siteDir), versionOf(second)];
  assert.notEqual(oldVersion, newVersion);
  // The worker's own line aside, each file's bytes as the build wrote them.
  const digests = (dir) => Object.fromEntries(fs.readdirSync(dir).map(
    (name) => [name, sha256(fs.readFileSync(path.join(dir, name)))]));
  const want = digests(second);
  const old = digests(siteDir);
  const marks = (page) => page.evaluate(() => [
    window.robotPageBuild, window.robotProgramBuild,
    document.documentElement.innerHTML.includes('<!-- 2 -->')]);

  await withVisit(async ({ page, site, errors }) => {
    await untilKept(page);
    site.serve(second);
    // Served from the old version's cache; its worker finds the new one.
    await page.reload();
    await untilDrawn(page);
    assert.deepEqual(await marks(page), [undefined, undefined, false], 'the old build runs');
    await until(page, () => window.robotPage.newVersion, null, 'the new version is ready');
    const status = await pageStatus(page);
    assert.deepEqual(status, { state: 'running', text: 'A new version of the viewer is ready: ' +
                                                      'reload the page to start it.' });

    await page.reload();
    await untilDrawn(page);
    assert.deepEqual(await marks(page), [2, 2, true], 'the new build runs, page and program');
    assert.equal((await pageStatus(page)).state, 'running');
    // The new build's files alone are kept, under its version's name; the converter's after
    // its first use.
    await dropFiles(page, { 'ball.stl': stl(sphere(8, 6)) });
    assert.equal((await converted(page)).state, 'done');
    const kept = await keptFiles(page);
    assert.deepEqual(Object.keys(kept), [`robot-${newVersion}`]);
    const keptHere = kept[`robot-${newVersion}`];
    for (const [name, digest] of Object.entries(keptHere)) {
      assert.equal(digest, want[name], `${name} is the new build's`);
    }
    const siteFiles = Object.keys(want).filter((name) => name !== 'service_worker.js');
    assert.deepEqual(Object.keys(keptHere).sort(), siteFiles.sort(), 'every file is kept');
    // And every file that the page fetches now is the new build's.
    for (const name of siteFiles) {
      const served = Buffer.from(await page.evaluate(async (file) =>
        Array.from(new Uint8Array(await (await fetch(file)).arrayBuffer())), name));
      assert.equal(sha256(served), want[name], `${name} as the page gets it`);
    }
    for (const name of ['index.html', 'page.js', 'robot.js', 'robot.wasm']) {
      assert.notEqual(want[name], old[name], `${name} differs between the builds`);
    }
    assert.deepEqual(errors, [], 'no uncaught page error');
  });
});

test('over plain http:// from a host other than this machine the page starts as without a ' +
     'worker, and says nothing of it', async () => {
  const desktop = desktopFrame();
  const host = 'robot.example';
  await withVisit(async ({ page, errors }) => {
    const seen = await page.evaluate(() => ({ secure: window.isSecureContext,
                                              workers: 'serviceWorker' in navigator }));
    assert.deepEqual(seen, { secure: false, workers: false });
    await assertShows(page, desktop, 'plain-http-start');
    // Long after the first frame, when a worker would have been registered.
    await page.waitForTimeout(2000);
    assert.deepEqual(await pageStatus(page), { state: 'running', text: '' });
    assert.equal(await page.evaluate(() => window.robotPage.worker), 'none');
    assert.deepEqual(errors, [], 'no page error');
  }, { args: [`--host-resolver-rules=MAP ${host} 127.0.0.1`],
       url: (site) => `http://${host}:${site.port}${prefix}` });
});

test('Lighthouse finds nothing to mend in accessibility, best practices and SEO', async () => {
  const site = await serveSite(siteDir, { prefix, cacheSeconds: 600 });
  try {
    const scores = await audit(site.url, 'desktop', folderWith({}));
    assert.deepEqual({ accessibility: scores.accessibility, bestPractices: scores.bestPractices,
                       seo: scores.seo },
                     { accessibility: 100, bestPractices: 100, seo: 100 });
  } finally {
    await site.stop();
  }
});
