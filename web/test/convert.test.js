// Browser tests of the page's converter: models and pictures dropped on the page are converted
// by the WebAssembly robot-import in a worker, and the viewer shows what the desktop viewer
// shows with the native robot-import's files of the same input. Run by `make test-web` beside
// page.test.js, with its variables and
//   ROBOT_IMPORT      the native robot-import
'use strict';

const assert = require('node:assert/strict');
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');

const { browserSuite, openPage, waitForFrames, nextFrame, dropFiles, recordConvertLines } =
  require('./harness.js');
const { writePpm, flipRows, compare, levels, largestShare } = require('./frames.js');
const { folderWith: newFolder, convertNatively, desktopFrame } = require('./desktop.js');
const { sphere, stl, gltf } = require('./models.js');

// With a converted picture on the walls: SwiftShader and Mesa's llvmpipe filter a texture's fine
// detail a little differently (where a texel's weight rounds to the other level), and a busy
// picture has fine detail everywhere, where the shipped wall has it on its mortar lines alone.
// Measured with the picture below at 1280 x 1024: 1.09 % of the pixels more than 2 levels apart
// (the same in every run), against 0.2 % with the shipped wall; the same picture made upright on
// the floor instead (--floor), a wrong conversion, differs on 94 %. Hence 1.5 %: room for another
// SwiftShader's rounding, and far below any wrong picture.
const pictureShare = 0.015;

const suite = browserSuite(['ROBOT_REFERENCE', 'ROBOT_DATA_DIR', 'ROBOT_IMPORT'],
                           'robot-convert-test-');
const { work, outDir } = suite;

// A folder of the test's own with `files` (name -> bytes) in it.
const folderWith = (files) => newFolder(work, files);

// Asserts that at most `share` of the pixels of the page's frame differ from the desktop's by
// more than `levels`; writes both frames, for a look, when not.
function assertMatches(pageImage, desktopImage, name, share) {
  const result = compare(pageImage, desktopImage, levels);
  console.log(`${name}: ${(result.share * 100).toFixed(3)} % of pixels differ by more than ` +
              `${levels} levels, largest difference ${result.largest}`);
  if (result.share > share) {
    writePpm(path.join(outDir, `${name}-page.ppm`), pageImage);
    writePpm(path.join(outDir, `${name}-desktop.ppm`), desktopImage);
  }
  assert.ok(result.share <= share,
            `${name}: ${(result.share * 100).toFixed(3)} % of pixels differ by more than ` +
            `${levels} levels`);
}

// Waits for the converter to have finished with the files handed to it, in one of `states`;
// returns its line.
async function converted(page, states = ['done', 'failed']) {
  await page.waitForFunction((ends) => window.robotConvert &&
                             ends.includes(window.robotConvert.state.state),
                             states, { timeout: 120000 });
  return page.evaluate(() => ({ state: window.robotConvert.state.state,
                                line: document.getElementById('convert').textContent }));
}

// The bytes of the download link of `name` on the page.
async function download(page, name) {
  const [saved] = await Promise.all([page.waitForEvent('download'),
                                     page.click(`#convert a[download="${name}"]`)]);
  return fs.readFileSync(await saved.path());
}

// Asserts that the viewer, started afresh with a converted file, shows `desktop` (within
// `share`), and that the file `name` downloads as the native robot-import's `native` bytes.
async function assertShownAndDownloadable(page, desktop, label, share, name, native) {
  await page.waitForFunction(() => window.robotPage.starts === 2 && window.robotPage.frames >= 2);
  assertMatches(flipRows(await nextFrame(page)), desktop, label, share);
  assert.deepEqual(await download(page, name), native);
}

// The requests that the page makes from now on, by file name.
function requests(page) {
  const names = [];
  page.on('request', (request) => names.push(path.basename(new URL(request.url()).pathname)));
  return names;
}

const converterFiles = ['convert.js', 'convert_worker.js', 'convert_run.js', 'robot-import.js',
                        'robot-import.wasm'];

// A square pyramid on its base, z up (as an STL from a CAD program has it): base 2 x 2, 3 tall,
// one corner of the base pulled out so that its turn shows.
function pyramid() {
  return {
    positions: [-1, -1, 0, 1, -1, 0, 1.6, 1.4, 0, -1, 1, 0, 0, 0, 3],
    indices: [0, 2, 1, 0, 3, 2, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4],
  };
}

test('the converter is fetched at the first dropped model and not before; a dropped STL shows ' +
     'as the native robot-import\'s head.obj does on the desktop, and downloads as its bytes',
     async () => {
  const [width, height] = [1280, 1024];
  const model = stl(pyramid());
  const native = convertNatively(work, 'model', 'pyramid.stl', { 'pyramid.stl': model });
  const desktop = desktopFrame(work, { 'head.obj': native }, width, height);

  const page = await suite.browser.context.newPage();
  try {
    const asked = requests(page);
    await page.setViewportSize({ width, height });
    await page.goto(suite.site.url);
    await waitForFrames(page, 3);
    assert.deepEqual(asked.filter((name) => converterFiles.includes(name)), [],
                     'nothing of the converter before a file needs it');

    await dropFiles(page, { 'pyramid.stl': model });
    const result = await converted(page);
    assert.equal(result.state, 'done', result.line);
    assert.match(result.line, /head\.obj: 5 vertices, .* 6 triangles; centred, 200 units tall/);
    for (const name of converterFiles) {
      assert.ok(asked.includes(name), `${name} fetched at the first drop`);
    }
    await assertShownAndDownloadable(page, desktop, 'dropped-stl', largestShare, 'head.obj',
                                     native);
  } finally {
    await page.close();
  }
});

// Waits until the one worker left running on the page (playwright sees each dedicated worker
// until it ends) is `worker`.
async function onlyWorkerLeft(page, worker) {
  const deadline = Date.now() + 30000;
  while (page.workers().length !== 1 || page.workers()[0] !== worker) {
    assert.ok(Date.now() < deadline, `${page.workers().length} worker(s) running`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

test('each conversion\'s worker ends once it is done, giving its memory back; a fresh one waits ' +
     'for the next file, with robot-import as the first worker compiled it', async () => {
  const page = await openPage(suite.browser, suite.site.url, 800, 600);
  const started = [];
  page.on('worker', (worker) => started.push(worker));
  try {
    const asked = requests(page);
    const files = [{ 'pyramid.stl': stl(pyramid()) }, { 'ball.stl': stl(sphere(12, 8)) }];
    for (const [k, given] of files.entries()) {
      await dropFiles(page, given);
      await page.waitForFunction((n) => window.robotConvert &&
                                 window.robotConvert.state.taken === n, k + 1);
      const result = await converted(page);
      assert.equal(result.state, 'done', result.line);
      // The first drop started a worker; each conversion's end, one more: the last, alone.
      await onlyWorkerLeft(page, started[k + 1]);
      assert.equal(started.length, k + 2);
    }
    assert.equal(asked.filter((name) => name === 'robot-import.wasm').length, 1,
                 'robot-import.wasm fetched once for both conversions');
  } finally {
    await page.close();
  }
});

test('a drag across the page\'s elements asks the converter\'s worker once to compile ' +
     'robot-import, and the dropped file is converted with it', async () => {
  const page = await openPage(suite.browser, suite.site.url, 800, 600);
  try {
    const asked = requests(page);
    // Counts the page's messages to workers that ask for robot-import to be compiled.
    await page.evaluate(() => {
      window.compileAsks = 0;
      const post = Worker.prototype.postMessage;
      Worker.prototype.postMessage = function (message, ...rest) {
        if (message && message.compile) {
          window.compileAsks++;
        }
        return post.call(this, message, ...rest);
      };
    });
    // A drag enters each element that it crosses, some of them twice.
    for (const selector of ['#viewer', '#note', '#choose', '#note', '#viewer', 'body']) {
      await page.dispatchEvent(selector, 'dragenter');
    }
    await page.waitForFunction(() => window.robotConvert);
    await dropFiles(page, { 'pyramid.stl': stl(pyramid()) });
    const result = await converted(page);
    assert.equal(result.state, 'done', result.line);
    assert.equal(await page.evaluate(() => window.compileAsks), 1);
    assert.equal(asked.filter((name) => name === 'robot-import.wasm').length, 1);
  } finally {
    await page.close();
  }
});

// A .bin under 16 MiB is read whole before the conversion; a larger one where the browser holds
// it, beside its .gltf read whole.
for (const [segments, rings, triangles, read] of [
  [250, 200, '99,500', 'read whole'],
  [1000, 500, '998,000', 'read where the browser holds it'],
]) {
  test(`a glTF chosen on the page with its .bin (${read}) is converted byte for byte as by ` +
       'the native robot-import, simplified to fit, and the page says from how many triangles ' +
       'to how many', async () => {
    const { gltf: json, bin } = gltf(sphere(segments, rings), 'ball.bin');
    assert.equal(bin.length >= 16 * 2 ** 20, read !== 'read whole',
                 `a .bin of ${bin.length} bytes`);
    const files = { 'ball.gltf': json, 'ball.bin': bin };
    const native = convertNatively(work, 'model', 'ball.gltf', files);
    const chosen = folderWith(files);
    const page = await openPage(suite.browser, suite.site.url, 800, 600);
    try {
      await page.setInputFiles('#picker', Object.keys(files).map((f) => path.join(chosen, f)));
      const result = await converted(page);
      assert.equal(result.state, 'done', result.line);
      assert.match(result.line,
                   new RegExp(`ball\\.gltf: simplified from ${triangles} to [\\d,]+ triangles`));
      assert.deepEqual(await download(page, 'head.obj'), native);
    } finally {
      await page.close();
    }
  });
}

// A busy picture, 300 x 200 (not powers of two: it is resampled): stones of a few sizes and
// shades, with grain, written as a JPEG by ImageMagick.
function busyJpeg() {
  const [width, height] = [300, 200];
  let seed = 12345;
  const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
  const pixels = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const course = Math.floor(y / 25);
      const stone = Math.floor((x + (course % 2) * 20) / 40);
      const mortar = y % 25 < 3 || (x + (course % 2) * 20) % 40 < 3;
      const shade = mortar ? 200 : 70 + ((stone * 37 + course * 53) % 90);
      const grain = Math.floor(random() * 40) - 20;
      const i = 3 * (y * width + x);
      pixels[i] = Math.max(0, Math.min(255, shade + grain + 20));
      pixels[i + 1] = Math.max(0, Math.min(255, shade + grain));
      pixels[i + 2] = Math.max(0, Math.min(255, shade + grain - 15));
    }
  }
  const ppm = path.join(work, 'busy.ppm');
  writePpm(ppm, { width, height, rgb: pixels });
  const jpeg = path.join(work, 'busy.jpg');
  execFileSync('convert', [ppm, '-quality', '90', jpeg]);
  return fs.readFileSync(jpeg);
}

test('a dropped JPEG is on the walls as the native robot-import\'s wall7.bmp is on the ' +
     'desktop, and downloads as its bytes', async () => {
  const [width, height] = [1280, 1024];
  const picture = busyJpeg();
  const native = convertNatively(work, 'texture', 'busy.jpg', { 'busy.jpg': picture });
  const desktop = desktopFrame(work, { 'wall7.bmp': native }, width, height);
  const page = await openPage(suite.browser, suite.site.url, width, height);
  try {
    await dropFiles(page, { 'busy.jpg': picture });
    const result = await converted(page);
    assert.equal(result.state, 'done', result.line);
    assert.match(result.line, /wall7\.bmp: the picture at 256 x 256 pixels \(from 300 x 200\)/);
    await assertShownAndDownloadable(page, desktop, 'dropped-jpeg', pictureShare, 'wall7.bmp',
                                     native);
  } finally {
    await page.close();
  }
});

// A PLY whose header promises 400 million vertices: reading it asks for more memory (4.8 GB)
// than WebAssembly has (4 GiB), as a model too large for the browser does.
const tooLarge = Buffer.from('ply\nformat binary_little_endian 1.0\nelement vertex 400000000\n' +
                             'property float x\nproperty float y\nproperty float z\n' +
                             'element face 1\nproperty list uchar int vertex_indices\n' +
                             'end_header\n');

for (const [name, bytes, said] of [
  ['broken.glb', Buffer.from('glTF\x02\x00\x00\x00 not really a binary glTF', 'latin1'),
   /robot-import: broken\.glb: cannot read it as a model: .+/],
  ['huge.ply', tooLarge,
   new RegExp('huge\\.ply: ran out of memory while converting it: the model is too large ' +
              `for the browser's memory \\(a file of ${Math.ceil(tooLarge.length / 1e3)} KB; ` +
              'the converter has 4 GiB\\)')],
  ['notes.txt', Buffer.from('no model here\n'), /robot-import reads none of these: notes\.txt/],
]) {
  test(`${name}: the page says what is wrong in a line, and the viewer goes on drawing`,
       async () => {
    const page = await openPage(suite.browser, suite.site.url, 800, 600);
    try {
      await dropFiles(page, { [name]: bytes });
      const result = await converted(page);
      assert.equal(result.state, 'failed');
      assert.match(result.line, said);
      assert.doesNotMatch(result.line, /\n/);
      const frames = await page.evaluate(() => window.robotPage.frames);
      await waitForFrames(page, frames + 5);
      assert.deepEqual(await page.evaluate(() => [window.robotPage.starts,
                                                  window.robotPage.state]), [1, 'running']);
    } finally {
      await page.close();
    }
  });
}

// The time limit the tests give a conversion, in seconds, through the page's address.
const shortLimit = 1;

// Asserts that the viewer that was running before a conversion still runs: it drew frames while
// the converter worked, draws more now, and was not started again.
async function assertViewerWentOn(page) {
  assert.ok(await page.evaluate(() => window.robotConvert.state.frames) > 0,
            'frames drawn during the conversion');
  const frames = await page.evaluate(() => window.robotPage.frames);
  await waitForFrames(page, frames + 5);
  assert.deepEqual(await page.evaluate(() => [window.robotPage.starts, window.robotPage.state]),
                   [1, 'running']);
}

// A conversion that runs long with every version of the model library: a binary STL sphere of
// 2,500,000 triangles (125 MB, read where the browser holds it), which the page converts in
// 4.4 s on a quiet machine (docs/performance.md), far past shortLimit. Written once, at the
// first test that asks; its path.
let longModel = null;
function longConversion() {
  if (!longModel) {
    longModel = path.join(folderWith({ 'long.stl': stl(sphere(1250, 1000)) }), 'long.stl');
  }
  return longModel;
}

test('a conversion that runs past the time limit (?time-limit=) is ended: the line says so in ' +
     'the desktop\'s words, and the viewer goes on drawing', async () => {
  const page = await openPage(suite.browser, `${suite.site.url}?time-limit=${shortLimit}`,
                              800, 600);
  try {
    await page.setInputFiles('#picker', longConversion());
    const result = await converted(page);
    assert.equal(result.state, 'failed', result.line);
    assert.equal(result.line, 'robot-import: long.stl: the model library ran past the time ' +
                              `limit of ${shortLimit} s while reading it: the file is damaged, ` +
                              'or uses a form of STL that it cannot read (?time-limit=SECONDS ' +
                              'in the page\'s address sets another limit). The viewer goes on ' +
                              'as it was.');
    await assertViewerWentOn(page);
  } finally {
    await page.close();
  }
});

test('Cancel ends a conversion while robot-import reads, the viewer goes on, and the next ' +
     'file is converted by a fresh converter', async () => {
  const page = await openPage(suite.browser, suite.site.url, 800, 600);
  try {
    await page.setInputFiles('#picker', longConversion());
    // robot-import has started on the file (its step is on the line).
    await page.waitForFunction(() => /reading long\.stl/.test(
      (document.getElementById('convert') || {}).textContent), null, { timeout: 60000 });
    await page.click('#convert-cancel');
    const result = await converted(page, ['cancelled', 'done', 'failed']);
    assert.equal(result.state, 'cancelled', result.line);
    assert.equal(result.line, 'Cancelled: the conversion of long.stl. The viewer goes on as ' +
                              'it was.');
    assert.equal(await page.$('#convert-cancel'), null, 'no Cancel after the conversion');
    await assertViewerWentOn(page);

    // The cancelled conversion would hold a worker that was not ended.
    await dropFiles(page, { 'pyramid.stl': stl(pyramid()) });
    const next = await converted(page);
    assert.equal(next.state, 'done', next.line);
  } finally {
    await page.close();
  }
});

// Two PLY files that assimp 5.2's PLY reader cannot cope with (5.4 refuses both, "Unable to
// build DOM"). ASCII, its header never reaching its end_header line: the library reads on for
// ever. Binary, its end_header line misspelt: the library reads out of bounds, and the
// WebAssembly module ends ("memory access out of bounds").
const plyHeader = 'element vertex 3\nproperty float x\nproperty float y\nproperty float z\n' +
                  'element face 1\nproperty list uchar int vertex_indices\n';
const endlessPly = Buffer.from('ply\nformat ascii 1.0\n' + plyHeader +
                               '0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n');
function crashingPly() {
  const vertices = Buffer.alloc(36);
  [0, 0, 0, 1, 0, 0, 0, 1, 0].forEach((x, i) => vertices.writeFloatLE(x, 4 * i));
  const face = Buffer.alloc(13);
  face[0] = 3;
  [0, 1, 2].forEach((k, i) => face.writeInt32LE(k, 1 + 4 * i));
  return Buffer.concat([Buffer.from('ply\nformat binary_little_endian 1.0\n' + plyHeader +
                                    'end_headr\n'), vertices, face]);
}

// How long the probe below lets the library read a file of a few bytes before it counts as
// reading for ever, in milliseconds: it refuses or reads such a file at once.
const probeTimeout = 20000;

// What the page's own robot-import (the site's, run under node as the importer tests run it,
// run_import.js) does with the model `name` (`bytes`): 'reads for ever', 'crashes' (the
// WebAssembly module ended under it), or what it said last.
function libraryDoes(name, bytes) {
  const run = spawnSync(process.execPath,
                        [path.join(__dirname, 'run_import.js'),
                         path.join(process.env.ROBOT_WEB_DIR, 'robot-import.js'), 'model', name],
                        { cwd: folderWith({ [name]: bytes }), encoding: 'utf8',
                          timeout: probeTimeout });
  if (run.error && run.error.code === 'ETIMEDOUT') {
    return 'reads for ever';
  }
  if (/^robot-import: stopped: /m.test(run.stderr)) {
    return 'crashes';
  }
  const lines = (run.stderr + run.stdout).trim().split('\n');
  return `says "${lines[lines.length - 1]}" (status ${run.status})`;
}

// The real files, where the model library still has the fault; skipped, saying so, where it
// does not (the time limit is tested above with every library).
for (const [name, fault, bytes, said] of [
  ['endless.ply', 'reads for ever', endlessPly,
   new RegExp('^robot-import: endless\\.ply: the model library ran past the time limit of ' +
              `${shortLimit} s while reading it: the file is damaged, or uses a form of PLY ` +
              'that it cannot read \\(\\?time-limit=SECONDS in the page\'s address sets ' +
              'another limit\\)\\. The viewer goes on as it was\\.$')],
  ['crashing.ply', 'crashes', crashingPly(),
   new RegExp('^robot-import: crashing\\.ply: the model library stopped while reading it: the ' +
              'file is damaged, or uses a form of PLY that it cannot read\\. The viewer goes ' +
              'on as it was\\.$')],
]) {
  test(`${name}: where the model library ${fault} on it, the line says so in the desktop's ` +
       'words, and the viewer goes on drawing', async (t) => {
    const does = libraryDoes(name, bytes);
    if (does !== fault) {
      t.skip(`this model library no longer ${fault} on ${name}: the page's robot-import ${does}`);
      return;
    }
    const page = await openPage(suite.browser, `${suite.site.url}?time-limit=${shortLimit}`,
                                800, 600);
    try {
      await dropFiles(page, { [name]: bytes });
      const result = await converted(page);
      assert.equal(result.state, 'failed');
      assert.match(result.line, said);
      await assertViewerWentOn(page);
    } finally {
      await page.close();
    }
  });
}

// robot-import, not the page, holds the rule of the time limit: it tells the page the limit of
// each conversion as it starts (Module.onTimeLimit), 60 s and 3 s more for each MiB of the
// file, the desktop's default (docs/hardening.md), for a picture as for a model. Under node, as
// run_import.js runs it; the files are not models or pictures, and are refused after the limit
// is told.
test('robot-import tells the page the time limit of each conversion: 60 s and 3 s a MiB',
     async () => {
  const { instantiateRobotImport, runRobotImport } = require('../convert_run.js');
  const moduleFile = path.join(process.env.ROBOT_WEB_DIR, 'robot-import.js');
  const create = require(moduleFile);
  const wasmBinary = fs.readFileSync(moduleFile.replace(/\.js$/, '.wasm'));
  const mib = 1024 * 1024;
  // Run in this process, robot-import's exit sets node's exit status to its own where emscripten
  // knows it runs under node (3.1.69 does, though the module is built for the web): the status
  // of this test's process is kept as it was.
  const exitCode = process.exitCode;
  try {
    for (const [command, name, size, seconds] of [
      ['model', 'small.ply', 1000, 61],
      ['model', 'large.ply', 5 * mib + 1, 76],
      ['texture', 'picture.png', 2 * mib, 66],
    ]) {
      const told = [];
      const instance = await instantiateRobotImport(create, {
        wasmBinary, onTimeLimit: (limit) => told.push(limit) });
      const result = await runRobotImport(instance, { [name]: Buffer.alloc(size) },
                                          [command, '--', name]);
      assert.equal(result.status, 1, result.err);
      assert.deepEqual(told, [seconds], `${command} ${name} (${size} bytes)`);
    }
  } finally {
    process.exitCode = exitCode;
  }
});

// Ways a converter's worker dies, run in the worker while it waits for robot-import.wasm (held
// back by the test): closed without a word, as a browser ends a worker, and a script error.
for (const [how, end, said] of [
  ['closed', () => setTimeout(() => self.close()), /the browser ended its worker/],
  ['a script error', () => setTimeout(() => { throw new Error('the test\'s error'); }),
   /the test's error/],
]) {
  test(`a converter's worker that dies (${how}) gets its line, and the viewer goes on drawing`,
       async () => {
    const page = await openPage(suite.browser, suite.site.url, 800, 600);
    try {
      let held = null;
      const asked = new Promise((resolve) => {
        page.route('**/robot-import.wasm', (route) => {
          held = route;
          resolve();
        });
      });
      await dropFiles(page, { 'pyramid.stl': stl(pyramid()) });
      await asked;
      const worker = page.workers().find((w) => w.url().endsWith('/convert_worker.js'));
      await worker.evaluate(end);
      const result = await converted(page);
      await held.abort().catch(() => {});
      assert.equal(result.state, 'failed');
      assert.match(result.line, new RegExp('^robot-import: pyramid\\.stl: the converter stopped ' +
                                           'before it had finished: .+\\. The viewer goes on ' +
                                           'as it was\\.$'));
      assert.match(result.line, said);
      await assertViewerWentOn(page);
    } finally {
      await page.close();
    }
  });
}

test('a conversion of a few seconds shows robot-import\'s progress, its step and how far, ' +
     'before its result', async () => {
  // A binary STL sphere of 480,000 triangles (24 MB).
  const dir = folderWith({ 'big.stl': stl(sphere(600, 400)) });
  const page = await openPage(suite.browser, suite.site.url, 800, 600);
  try {
    await recordConvertLines(page);
    await page.setInputFiles('#picker', path.join(dir, 'big.stl'));
    const result = await converted(page);
    assert.equal(result.state, 'done', result.line);
    assert.match(result.line, /big\.stl: simplified from [\d,]+ to [\d,]+ triangles/);
    const lines = await page.evaluate(() => window.convertLines);
    console.log(lines.join('\n'));
    const steps = lines.filter((l) => /^Converting big\.stl: .+… (\d+ %, )?\d+ s$/.test(l));
    assert.ok(new Set(steps).size >= 2, `two progress lines or more: ${lines.join(' | ')}`);
    assert.ok(steps.some((l) => l.includes(': reading big.stl…')), 'the reading step');
    assert.ok(lines.indexOf(steps[0]) < lines.length - 1, 'progress before the result');
  } finally {
    await page.close();
  }
});
