// Browser test of a big model on the page: a binary STL of 2,500,000 triangles (125 MB, beyond
// what a converter with 2 GiB of memory could take) dropped on the page converts in the worker
// with its progress on the converter's line, and the viewer then shows the result as the
// desktop viewer shows the native robot-import's file of the same STL. Run by `make test-web`
// beside page.test.js, with its variables and
//   ROBOT_IMPORT      the native robot-import
// (The page's 5,000,000-triangle conversion is timed by `make bench-web-import`.)
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');

const { browserSuite, openPage, nextFrame, recordConvertLines } = require('./harness.js');
const { readPpm, writePpm, flipRows, compare, levels, largestShare } = require('./frames.js');
const { sphere, stl } = require('./models.js');

const referenceBinary = process.env.ROBOT_REFERENCE;
const dataDir = process.env.ROBOT_DATA_DIR;
const nativeImport = process.env.ROBOT_IMPORT;

// The sphere: 1,250 segments x 1,000 rings, two triangles a quad.
const [segments, rings] = [1250, 1000];

// The longest wait for the conversion, in milliseconds: about a minute on a quiet machine, and
// CI's may be busy.
const conversionTimeout = 600000;

const suite = browserSuite(['ROBOT_REFERENCE', 'ROBOT_DATA_DIR', 'ROBOT_IMPORT'],
                           'robot-big-test-');

test(`a binary STL of ${(2 * segments * rings).toLocaleString('en')} triangles converts in ` +
     'the page with its progress shown, and the room shows it as the desktop shows the native ' +
     'conversion', async () => {
  const [width, height] = [800, 600];
  const dir = path.join(suite.work, 'big');
  fs.mkdirSync(dir);
  const model = stl(sphere(segments, rings));
  assert.equal(model.length, 84 + 50 * 2 * segments * rings);
  fs.writeFileSync(path.join(dir, 'big.stl'), model);

  // The native conversion, and the desktop viewer's first frame with its file.
  execFileSync(nativeImport, ['model', 'big.stl', '-o', 'native.obj'], { cwd: dir,
                                                                         stdio: 'ignore' });
  const native = fs.readFileSync(path.join(dir, 'native.obj'));
  const room = path.join(dir, 'room');
  fs.mkdirSync(room);
  fs.writeFileSync(path.join(room, 'head.obj'), native);
  fs.copyFileSync(path.join(dataDir, 'wall7.bmp'), path.join(room, 'wall7.bmp'));
  const frameFile = path.join(dir, 'frame.ppm');
  execFileSync(referenceBinary, [room, String(width), String(height), `capture:${frameFile}`],
               { stdio: ['ignore', 'inherit', 'inherit'], timeout: 60000 });
  const desktop = readPpm(frameFile);

  const page = await openPage(suite.browser, suite.site.url, width, height);
  try {
    await recordConvertLines(page);
    await page.setInputFiles('#picker', path.join(dir, 'big.stl'));
    await page.waitForFunction(() => window.robotConvert &&
                               ['done', 'failed'].includes(window.robotConvert.state.state),
                               null, { timeout: conversionTimeout });
    const line = await page.evaluate(() => document.getElementById('convert').textContent);
    assert.equal(await page.evaluate(() => window.robotConvert.state.state), 'done', line);
    assert.match(line, /big\.stl: simplified from [\d,]+ to [\d,]+ triangles/);

    // Progress: robot-import's steps and how far they are, before the result.
    const lines = await page.evaluate(() => window.convertLines);
    const steps = lines.filter((l) => /^Converting big\.stl: .+… (\d+ %, )?\d+ s$/.test(l));
    assert.ok(steps.some((l) => l.includes(': reading big.stl…')), lines.join(' | '));
    assert.ok(steps.some((l) => /\d+ %/.test(l)), `a share shown: ${lines.join(' | ')}`);
    assert.ok(lines.indexOf(steps[steps.length - 1]) < lines.length - 1,
              'progress before the result');

    // The room with the converted model, as the desktop shows the native file.
    await page.waitForFunction(() => window.robotPage.starts === 2 &&
                               window.robotPage.frames >= 2);
    const frame = flipRows(await nextFrame(page));
    const result = compare(frame, desktop, levels);
    console.log(`big.stl: ${(result.share * 100).toFixed(3)} % of pixels differ by more than ` +
                `${levels} levels`);
    if (result.share > largestShare) {
      writePpm(path.join(suite.outDir, 'big-page.ppm'), frame);
      writePpm(path.join(suite.outDir, 'big-desktop.ppm'), desktop);
    }
    assert.ok(result.share <= largestShare,
              `${(result.share * 100).toFixed(3)} % of pixels differ (frames in ` +
              `${suite.outDir})`);
  } finally {
    await page.close();
  }
});
