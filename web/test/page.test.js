// Browser tests of the web page: the site built in build-web/site/, served on 127.0.0.1 and shown
// in Debian's Chromium (headless, software WebGL), driven through the browser's own input events.
// Its frames are held to the desktop program's frames at the same size, drawn in the same run by
// web_reference_frame on a virtual X server.
//
// Run by `make test-web`: node --test web/test/page.test.js, with
//   ROBOT_WEB_DIR     the built site (build-web/site)
//   ROBOT_REFERENCE   the web_reference_frame program of the desktop build
//   ROBOT_DATA_DIR    the shipped head.obj and wall7.bmp (data)
//   ROBOT_WEB_OUT     where frames of a failed comparison are written
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');

const { AxeBuilder } = require('@axe-core/playwright');
const { browserSuite, serve, serveCompressed, launch, openPage, openPhonePage, waitForFrames,
        nextFrame, decodePng, dropFiles, pageStatus } = require('./harness.js');
const { readPpm, writePpm, flipRows, compare, levels, largestShare, headPixels } =
  require('./frames.js');

const siteDir = process.env.ROBOT_WEB_DIR;
const referenceBinary = process.env.ROBOT_REFERENCE;
const dataDir = process.env.ROBOT_DATA_DIR;

// Degrees that a turning axis advances per drawn frame, as the program's keys are documented.
const degreesPerFrame = 5;
// Every file of the site, and nothing else: what a web server must serve for the page.
// (page.css and controls.js are inside index.html there.)
const siteFiles = ['index.html', 'page.js', 'robot.js', 'robot.wasm',
                   'head.obj', 'wall7.bmp', 'favicon.ico', 'convert.js', 'convert_worker.js',
                   'convert_run.js', 'robot-import.js', 'robot-import.wasm',
                   'manifest.webmanifest', 'icon-192.png', 'icon-512.png',
                   'icon-maskable-512.png', 'service_worker.js'];

const suite = browserSuite(['ROBOT_REFERENCE', 'ROBOT_DATA_DIR'], 'robot-web-test-');
const { work, outDir } = suite;

// Desktop frames: runs the reference program in `data` at `width` x `height` with `actions`,
// in which "capture" stands for a captured frame; returns the captured frames in order.
let referenceRuns = 0;
function desktopFrames(data, width, height, actions) {
  const run = referenceRuns++;
  const files = [];
  const args = actions.map((action) => {
    if (action !== 'capture') {
      return action;
    }
    const file = path.join(work, `reference-${run}-${files.length}.ppm`);
    files.push(file);
    return `capture:${file}`;
  });
  execFileSync(referenceBinary, [data, String(width), String(height), ...args],
               { stdio: ['ignore', 'inherit', 'inherit'], timeout: 60000 });
  return files.map((file) => readPpm(file));
}

// The next frame that the page draws, top row first.
async function pageFrame(page) {
  return flipRows(await nextFrame(page));
}

// Waits until the page has drawn `count` more frames.
async function framesMore(page, count) {
  const now = await page.evaluate(() => window.robotPage.frames);
  await waitForFrames(page, now + count);
}

// Asserts that the page's frame matches the desktop's, as a whole (at most `frameShare` of its
// pixels differ) and on the head alone (where the lighting shows); writes both frames, for a
// look, when not.
function assertMatches(pageImage, desktopImage, name, frameShare = largestShare) {
  const { share, largest } = compare(pageImage, desktopImage, levels);
  const head = headPixels(desktopImage);
  const headOver = head.filter((i) => [0, 1, 2].some(
    (c) => Math.abs(pageImage.rgb[i + c] - desktopImage.rgb[i + c]) > levels)).length;
  const headShare = headOver / head.length;
  console.log(`${name}: ${(share * 100).toFixed(3)} % of pixels differ by more than ` +
              `${levels} levels, largest difference ${largest}; on the head ` +
              `${(headShare * 100).toFixed(3)} % of ${head.length} pixels`);
  if (share > frameShare || headShare > largestShare) {
    writePpm(path.join(outDir, `${name}-page.ppm`), pageImage);
    writePpm(path.join(outDir, `${name}-desktop.ppm`), desktopImage);
  }
  assert.ok(head.length > 1000, `${name}: the head is seen`);
  assert.ok(share <= frameShare,
            `${name}: ${(share * 100).toFixed(3)} % of pixels differ by more than ${levels} levels`);
  assert.ok(headShare <= largestShare,
            `${name}: ${(headShare * 100).toFixed(3)} % of the head's pixels differ by more ` +
            `than ${levels} levels`);
}

// Pixels where the two frames differ at all.
function differingPixels(a, b) {
  return compare(a, b, 0).share * a.width * a.height;
}

// The mean column of the head's pixels.
function headColumn(frame) {
  const pixels = headPixels(frame);
  assert.ok(pixels.length > 100, 'the head is seen');
  return pixels.reduce((sum, i) => sum + (i / 3) % frame.width, 0) / pixels.length;
}

// Copies the site without the files in `leaveOut` into a folder of its own.
function siteCopy(name, leaveOut) {
  const dir = path.join(work, name);
  fs.mkdirSync(dir);
  for (const file of siteFiles) {
    if (!leaveOut.includes(file)) {
      fs.copyFileSync(path.join(siteDir, file), path.join(dir, file));
    }
  }
  return dir;
}

// A 24-bit BMP header with the given size and bits per pixel, and `pixelBytes` zero bytes.
function bmp(width, height, bitsPerPixel, pixelBytes) {
  const header = Buffer.alloc(54);
  header.write('BM', 0, 'latin1');
  header.writeUInt32LE(54 + pixelBytes, 2);
  header.writeUInt32LE(54, 10);
  header.writeUInt32LE(40, 14);
  header.writeInt32LE(width, 18);
  header.writeInt32LE(height, 22);
  header.writeUInt16LE(1, 26);
  header.writeUInt16LE(bitsPerPixel, 28);
  return Buffer.concat([header, Buffer.alloc(pixelBytes, 0x80)]);
}

// A small model of the program's own kind: an octahedron 200 units tall, a face normal per face.
function octahedronObj() {
  const lines = [];
  const corners = [[0, 100, 0], [0, -100, 0], [100, 0, 0], [-100, 0, 0], [0, 0, 100],
                   [0, 0, -100]];
  for (const [x, y, z] of corners) {
    lines.push(`v ${x} ${y} ${z}`);
  }
  lines.push('vt 0 0');
  const faces = [[1, 5, 3], [1, 3, 6], [1, 6, 4], [1, 4, 5], [2, 3, 5], [2, 6, 3], [2, 4, 6],
                 [2, 5, 4]];
  faces.forEach((face, index) => {
    const [a, b, c] = face.map((k) => corners[k - 1]);
    const n = [0, 1, 2].map((i) => (a[i] + b[i] + c[i]) / 3);
    lines.push(`vn ${n.join(' ')}`);
    lines.push(`f ${face.map((k) => `${k}/1/${index + 1}`).join(' ')}`);
  });
  lines.push('@');
  return Buffer.from(lines.join('\n') + '\n');
}

test('the site folder holds the page\'s files and nothing else', () => {
  const found = fs.readdirSync(siteDir, { withFileTypes: true })
    .map((entry) => (entry.isDirectory() ? `${entry.name}/` : entry.name));
  assert.deepEqual(found.sort(), [...siteFiles].sort());
  // The shipped files are the committed ones, and so is the icon.
  for (const file of ['head.obj', 'wall7.bmp']) {
    assert.deepEqual(fs.readFileSync(path.join(siteDir, file)),
                     fs.readFileSync(path.join(dataDir, file)), file);
  }
  const icon = fs.readFileSync(path.join(siteDir, 'favicon.ico'));
  assert.deepEqual(icon, fs.readFileSync(path.join(dataDir, '..', 'web', 'favicon.ico')));
  // Its pictures are PNG files (each directory entry of 16 bytes after the 6 of the header
  // gives the picture's size and offset), of the sides browsers show.
  const pictures = [];
  for (let k = 0; k < icon.readUInt16LE(4); k++) {
    const entry = 6 + 16 * k;
    const at = icon.readUInt32LE(entry + 12);
    pictures.push({ side: icon[entry] || 256,
                    png: icon.subarray(at, at + 8).equals(Buffer.from('89504e470d0a1a0a', 'hex')) });
  }
  assert.deepEqual(pictures, [16, 32, 48].map((side) => ({ side, png: true })));
});

test('the page asks for nothing that the site does not have, its icon included', async () => {
  const page = await suite.browser.context.newPage();
  const missing = [];
  page.on('response', (response) => {
    if (response.status() >= 400) {
      missing.push(`${response.status()} ${response.url()}`);
    }
  });
  try {
    await page.goto(suite.site.url);
    await waitForFrames(page, 2);
    const icon = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="icon"]');
      const response = await fetch(link.href);
      return { head: [...new Uint8Array(await response.arrayBuffer()).subarray(0, 4)] };
    });
    // An ICO file: reserved 0, type 1 (icon).
    assert.deepEqual(icon.head, [0, 0, 1, 0]);
    assert.deepEqual(missing, []);
  } finally {
    await page.close();
  }
});

for (const [width, height] of [[1280, 1024], [800, 600]]) {
  test(`at ${width} x ${height} the page shows the desktop's frame, at the start and after ` +
       'the arrow keys', async () => {
    // The page opens at another size and is then resized: the canvas follows the window.
    const page = await openPage(suite.browser, suite.site.url, 1024, 768);
    try {
      await page.setViewportSize({ width, height });
      await framesMore(page, 2);
      const canvas = await page.evaluate(() => {
        const c = document.getElementById('viewer');
        return { width: c.width, height: c.height, focused: document.activeElement === c };
      });
      assert.deepEqual(canvas, { width, height, focused: true });
      const start = await pageFrame(page);
      for (const key of ['ArrowRight', 'ArrowRight', 'ArrowUp', 'ArrowLeft', 'ArrowDown',
                         'ArrowDown']) {
        await page.keyboard.press(key);
      }
      await framesMore(page, 2);
      const moved = await pageFrame(page);
      const [desktopStart, desktopMoved] = desktopFrames(dataDir, width, height, [
        'capture', 'special:Right', 'special:Right', 'special:Up', 'special:Left',
        'special:Down', 'special:Down', 'capture']);
      assertMatches(start, desktopStart, `start-${width}x${height}`);
      assertMatches(moved, desktopMoved, `moved-${width}x${height}`);
      assert.ok(differingPixels(start, moved) > 1000, 'the arrow keys moved the head');
    } finally {
      await page.close();
    }
  });
}

test('Right moves the head right, q turns it 5 degrees a frame, w stops it, and Esc ends the ' +
     'viewer', async () => {
  const [width, height] = [1280, 1024];
  const page = await openPage(suite.browser, suite.site.url, width, height);
  try {
    const start = await pageFrame(page);
    await page.keyboard.press('ArrowRight');
    await framesMore(page, 2);
    const right = await pageFrame(page);
    assert.ok(headColumn(right) > headColumn(start) + 10, 'the head moved to the right');

    await page.keyboard.press('q');
    await framesMore(page, 6);
    await page.keyboard.press('w');
    await framesMore(page, 1);
    const stopped = await pageFrame(page);
    const later = await pageFrame(page);
    assert.equal(differingPixels(stopped, later), 0, 'the head stands still after w');
    assert.ok(differingPixels(right, stopped) > 1000, 'the head turned between q and w');

    // The frames the page drew between the two keys each turned the head by 5 degrees: the
    // desktop program, given the same keys with as many frames between them, shows the same.
    const keys = await page.evaluate(() => window.robotPage.keyFrames);
    const at = (key) => keys.find((entry) => entry.key === key).frame;
    const turningFrames = at('w') - at('q');
    assert.ok(turningFrames >= 6, `${turningFrames} frames between q and w`);
    // The desktop frames of one frame fewer, as many, and one more: the page's is the middle one.
    const actions = ['special:Right', 'key:q'];
    for (let i = 0; i < turningFrames - 1; i++) {
      actions.push('frame');
    }
    actions.push('key:w', 'capture', 'key:q', 'frame', 'key:w', 'capture', 'key:q', 'frame',
                 'key:w', 'capture');
    const [fewer, desktop, more] = desktopFrames(dataDir, width, height, actions);
    console.log(`q to w: ${turningFrames} frames, ${turningFrames * degreesPerFrame} degrees`);
    assertMatches(stopped, desktop, 'turned');
    const share = (frame) => compare(stopped, frame, levels).share;
    assert.ok(share(desktop) < share(fewer) && share(desktop) < share(more),
              `closest to ${turningFrames} frames' turn: ${share(fewer)}, ${share(desktop)}, ` +
              `${share(more)}`);

    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.robotPage.state !== 'running');
    const ended = await pageStatus(page);
    assert.equal(ended.state, 'ended');
    assert.match(ended.text, /viewer has ended.*start it again/);
    // Nothing is drawn any more.
    await page.waitForTimeout(500);
    assert.equal((await pageStatus(page)).frames, ended.frames);
  } finally {
    await page.close();
  }
});

// The on-screen controls: each key by the name the browser gives it, with what a screen reader
// must hear of it (the README's table of keys, in words), by axis for the letters.
const controlLabels = {
  q: /turn/i, e: /turn/i, w: /stop turning/i,
  a: /tilt/i, d: /tilt/i, s: /stop tilting/i,
  x: /roll/i, v: /roll/i, c: /stop rolling/i,
  ArrowLeft: /left/i, ArrowRight: /right/i, ArrowUp: /away/i, ArrowDown: /towards/i,
  Escape: /end/i,
};
const axes = [['q', 'e', 'w'], ['a', 'd', 's'], ['x', 'v', 'c']];
// A finger needs at least this many CSS pixels each way.
const smallestControl = 44;
// Phones, held upright and on their side, in CSS pixels.
const phones = [[390, 844], [844, 390]];
// The share of a phone frame's pixels that may differ from the desktop's by more than `levels`.
// The head is held to largestShare, as every frame is; the room is not, at these shapes: the
// side walls and the far floor, seen at grazing angles, shrink the wall texture many times, so
// a sample lands on mortar or on stone by the rasterizers' sub-pixel precision, which SwiftShader
// and llvmpipe do not share. All of the difference lies on the mortar lines' edges: 0.7 % of the
// pixels upright, 1.26 % on the side (where the walls take most of the frame).
const phoneFrameShare = 0.02;

function control(page, key) {
  return page.locator(`#controls button[data-key="${key}"]`);
}

// Taps each control of `keys` in turn, as a finger does.
async function tapControls(page, keys) {
  for (const key of keys) {
    await control(page, key).tap();
  }
}

// Holds a finger on the control of `key` for `ms` milliseconds.
async function holdControl(page, key, ms) {
  const box = await control(page, key).boundingBox();
  const point = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
  await page.waitForTimeout(ms);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

// The keys the page has seen so far (each tap, each repeat), in order.
async function keysSeen(page) {
  return (await page.evaluate(() => window.robotPage.keyFrames)).map((entry) => entry.key);
}

for (const [width, height] of phones) {
  // The canvas has the phone's device pixels, twice its CSS pixels each way.
  const [frameWidth, frameHeight] = [2 * width, 2 * height];

  test(`on a ${width} x ${height} phone every control is there, at least ${smallestControl} ` +
       'px, labelled, and none covers the head', async () => {
    const page = await openPhonePage(suite.browser, suite.site.url, width, height);
    try {
      const tops = {};
      for (const [key, label] of Object.entries(controlLabels)) {
        const button = control(page, key);
        assert.equal(await button.count(), 1, `one control for ${key}`);
        assert.ok(await button.isVisible(), `${key} is visible`);
        const box = await button.boundingBox();
        assert.ok(box.width >= smallestControl && box.height >= smallestControl,
                  `${key}: ${box.width} x ${box.height}`);
        assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= width &&
                  box.y + box.height <= height, `${key} lies within the screen`);
        assert.match(await button.getAttribute('aria-label'), label);
        tops[key] = box.y;
      }
      for (const keys of axes) {
        assert.ok(keys.every((key) => tops[key] === tops[keys[0]]), `${keys} side by side`);
      }
      // The head, as the desktop program draws it at the canvas's size, is what the screen shows.
      const [desktop] = desktopFrames(dataDir, frameWidth, frameHeight, ['capture']);
      const screen = await decodePng(suite.browser, await page.screenshot());
      assert.deepEqual([screen.width, screen.height], [frameWidth, frameHeight]);
      const head = headPixels(desktop);
      assert.ok(head.length > 1000, 'the head is seen');
      const covered = head.filter((i) => [0, 1, 2].some(
        (c) => Math.abs(screen.rgb[i + c] - desktop.rgb[i + c]) > levels)).length;
      console.log(`phone ${width}x${height}: ${covered} of the head's ${head.length} pixels ` +
                  `differ on the screen by more than ${levels} levels`);
      if (covered / head.length > largestShare) {
        writePpm(path.join(outDir, `phone-${width}x${height}-screen.ppm`), screen);
      }
      assert.ok(covered / head.length <= largestShare, `${covered} of the head's pixels covered`);

      // Taps, a double tap and a swipe on the view neither zoom nor scroll the page.
      for (const selector of ['#viewer', 'body']) {
        assert.equal(await page.$eval(selector, (e) => getComputedStyle(e).touchAction), 'none');
      }
      await page.tap('#viewer');
      await page.tap('#viewer');
      const cdp = await page.context().newCDPSession(page);
      await cdp.send('Input.synthesizeScrollGesture', {
        x: width / 2, y: height / 2, yDistance: -height / 3, gestureSourceType: 'touch' });
      assert.deepEqual(await page.evaluate(() => [visualViewport.scale, scrollX, scrollY]),
                       [1, 0, 0]);
    } finally {
      await page.close();
    }
  });

  test(`on a ${width} x ${height} phone taps drive the head: Right, q and w, Esc, and a tap ` +
       'starts it again', async () => {
    const page = await openPhonePage(suite.browser, suite.site.url, width, height);
    try {
      await tapControls(page, ['ArrowRight', 'ArrowRight', 'ArrowRight']);
      await framesMore(page, 2);
      const right = await pageFrame(page);
      const [desktop] = desktopFrames(dataDir, frameWidth, frameHeight, [
        'special:Right', 'special:Right', 'special:Right', 'capture']);
      assertMatches(right, desktop, `phone-right-${width}x${height}`, phoneFrameShare);

      await tapControls(page, ['q']);
      await framesMore(page, 4);
      await tapControls(page, ['w']);
      await framesMore(page, 1);
      const stopped = await pageFrame(page);
      assert.equal(differingPixels(stopped, await pageFrame(page)), 0, 'w stopped the head');
      assert.ok(differingPixels(right, stopped) > 1000, 'q turned the head');

      await tapControls(page, ['Escape']);
      await page.waitForFunction(() => window.robotPage.state !== 'running');
      const ended = await pageStatus(page);
      assert.equal(ended.state, 'ended');
      assert.match(ended.text, /viewer has ended.*tap.*start it again/);
      assert.deepEqual(await keysSeen(page),
                       ['ArrowRight', 'ArrowRight', 'ArrowRight', 'q', 'w', 'Escape']);

      // A tap, here on a control, starts a fresh viewer and does nothing else.
      await tapControls(page, ['ArrowLeft']);
      await page.waitForFunction(() => window.robotPage.starts === 2 &&
                                       window.robotPage.frames >= 2);
      assert.equal((await pageStatus(page)).state, 'running');
      const [desktopStart] = desktopFrames(dataDir, frameWidth, frameHeight, ['capture']);
      assertMatches(await pageFrame(page), desktopStart, `phone-again-${width}x${height}`,
                    phoneFrameShare);
      assert.deepEqual(await keysSeen(page), []);
    } finally {
      await page.close();
    }
  });

  test(`on a ${width} x ${height} phone a held arrow repeats`, async () => {
    const page = await openPhonePage(suite.browser, suite.site.url, width, height);
    try {
      // Three taps to the left first, so that the head stays in view while Right moves it.
      await tapControls(page, ['ArrowLeft', 'ArrowLeft', 'ArrowLeft']);
      await holdControl(page, 'ArrowRight', 600);
      await framesMore(page, 2);
      const held = await pageFrame(page);
      const keys = await keysSeen(page);
      const rights = keys.filter((key) => key === 'ArrowRight').length;
      console.log(`held: ${rights} Right`);
      assert.ok(rights >= 2, `${rights} Right`);
      assert.deepEqual(keys, [...Array(3).fill('ArrowLeft'), ...Array(rights).fill('ArrowRight')]);
      const [desktop] = desktopFrames(dataDir, frameWidth, frameHeight, [
        ...Array(3).fill('special:Left'), ...Array(rights).fill('special:Right'), 'capture']);
      assertMatches(held, desktop, `phone-held-${width}x${height}`, phoneFrameShare);
    } finally {
      await page.close();
    }
  });

  test(`on a ${width} x ${height} phone a file that cannot be read gets its line, and the ` +
       'viewer goes on', async () => {
    // Too large for the browser to read (a file without data on the disk), and one removed
    // after it was chosen, alone and after a file that can be read (the files of a drop are
    // read at once: the one that cannot be read is said, and none is taken).
    const large = path.join(work, `large-${width}.obj`);
    fs.closeSync(fs.openSync(large, 'w'));
    fs.truncateSync(large, 3 * 1024 ** 3);
    const readable = path.join(work, `readable-${width}.obj`);
    fs.writeFileSync(readable, octahedronObj());
    // Drops `others` (paths) and then `name`, a file removed after it was chosen.
    const dropRemoved = async (page, name, others) => {
      const file = path.join(work, name);
      fs.writeFileSync(file, octahedronObj());
      const input = await page.evaluateHandle(() => {
        const element = document.createElement('input');
        element.type = 'file';
        element.multiple = true;
        return element;
      });
      await input.setInputFiles([...others, file]);
      fs.rmSync(file);
      const transfer = await input.evaluateHandle((element) => {
        const data = new DataTransfer();
        for (const chosen of element.files) {
          data.items.add(chosen);
        }
        return data;
      });
      await page.dispatchEvent('#viewer', 'drop', { dataTransfer: transfer });
    };
    const cases = [
      { name: path.basename(large), reason: /too large/,
        give: (page) => page.setInputFiles('#picker', large) },
      { name: `removed-${width}.obj`, reason: /no longer there/,
        give: (page) => dropRemoved(page, `removed-${width}.obj`, []) },
      { name: `removed-second-${width}.obj`, reason: /no longer there/,
        give: (page) => dropRemoved(page, `removed-second-${width}.obj`, [readable]) },
    ];
    const page = await openPhonePage(suite.browser, suite.site.url, width, height);
    try {
      for (const { name, reason, give } of cases) {
        await give(page);
        await page.waitForFunction((file) => document.getElementById('status').textContent
                                                .startsWith(file), name);
        const status = await pageStatus(page);
        assert.match(status.text, new RegExp(`^${name.replace('.', '\\.')} could not be read`));
        assert.match(status.text, reason);
        assert.deepEqual([status.state, status.starts], ['running', 1]);
        await framesMore(page, 3);
      }
      // Nothing was handed to the converter, which is not even loaded.
      assert.equal(await page.evaluate(() => window.robotConvert), undefined);
    } finally {
      await page.close();
      fs.rmSync(large);
      fs.rmSync(readable);
    }
  });
}

test('with a keyboard and a mouse the controls stay hidden until the note\'s button shows ' +
     'them; a click on one sends its key', async () => {
  const [width, height] = [800, 600];
  const page = await openPage(suite.browser, suite.site.url, width, height);
  try {
    assert.equal(await page.isVisible('#controls'), false);
    await page.mouse.move(10, 10);
    await page.click('#toggle-controls');
    assert.equal(await page.getAttribute('#toggle-controls', 'aria-pressed'), 'true');
    await control(page, 'ArrowUp').click();
    await control(page, 'ArrowRight').click();
    await framesMore(page, 2);
    const [desktop] = desktopFrames(dataDir, width, height, [
      'special:Up', 'special:Right', 'capture']);
    assertMatches(await pageFrame(page), desktop, 'clicked');
    // The keys hid the note; the mouse brings it back.
    await page.mouse.move(20, 20);
    await page.click('#toggle-controls');
    assert.equal(await page.isVisible('#controls'), false);
  } finally {
    await page.close();
  }
});

test('the page draws one frame for each call of the program\'s 50 ms timer', async () => {
  const page = await suite.browser.context.newPage();
  try {
    // Counts the page's timeouts of 50 ms: the program re-arms its timer with that period, and
    // nothing else of the page asks for one.
    await page.addInitScript(() => {
      const setTimeoutOfPage = window.setTimeout;
      window.timerCalls = 0;
      window.setTimeout = (callback, delay, ...rest) => setTimeoutOfPage((...args) => {
        if (delay === 50) {
          window.timerCalls++;
        }
        callback(...args);
      }, delay, ...rest);
    });
    await page.setViewportSize({ width: 800, height: 600 });
    await page.goto(suite.site.url);
    await waitForFrames(page, 2);
    const counts = () => page.evaluate(() => ({ frames: window.robotPage.frames,
                                                ticks: window.timerCalls }));
    const before = await counts();
    await page.waitForFunction((n) => window.timerCalls >= n, before.ticks + 20);
    const after = await counts();
    const frames = after.frames - before.frames;
    const ticks = after.ticks - before.ticks;
    assert.ok(Math.abs(frames - ticks) <= 1, `${frames} frames for ${ticks} timer calls`);
  } finally {
    await page.close();
  }
});

test('an unchanged frame is not sent to WebGL again, and the screen keeps showing the ' +
     'desktop\'s frame: a key, a resize and a turning head draw', async () => {
  const page = await suite.browser.context.newPage();
  try {
    // Counts the draws that reach WebGL.
    await page.addInitScript(() => {
      window.webglDraws = 0;
      for (const name of ['drawArrays', 'drawElements']) {
        const draw = WebGLRenderingContext.prototype[name];
        WebGLRenderingContext.prototype[name] = function (...args) {
          window.webglDraws++;
          return draw.apply(this, args);
        };
      }
    });
    await page.setViewportSize({ width: 800, height: 600 });
    await page.goto(suite.site.url);
    await waitForFrames(page, 2);
    const draws = () => page.evaluate(() => window.webglDraws);
    const assertStill = async (when) => {
      const before = await draws();
      await framesMore(page, 10);
      assert.equal(await draws(), before, `nothing sent to WebGL in 10 frames ${when}`);
    };
    const assertDrawn = async (before, frames, when) => {
      const now = await draws();
      assert.ok(now >= before + frames, `${now - before} draws in ${frames} frames ${when}`);
    };
    // The screen (not a frame read back, which is drawn for the reading) shows the head as the
    // desktop program draws it, given the same keys at the same size (the page's note lies
    // over the room's floor).
    const assertShown = async (width, height, actions, name) => {
      const [desktop] = desktopFrames(dataDir, width, height, [...actions, 'capture']);
      const screen = await decodePng(suite.browser, await page.screenshot());
      assert.deepEqual([screen.width, screen.height], [width, height]);
      assertMatches(screen, desktop, name, 1);
    };

    await assertStill('at the start');
    await assertShown(800, 600, [], 'unchanged-start');

    let before = await draws();
    await page.keyboard.press('ArrowRight');
    await framesMore(page, 2);
    await assertDrawn(before, 1, 'after Right');
    await assertStill('after Right');
    await assertShown(800, 600, ['special:Right'], 'unchanged-right');

    before = await draws();
    await page.setViewportSize({ width: 1024, height: 768 });
    await page.waitForFunction(() => document.querySelector('#viewer').width === 1024);
    await framesMore(page, 2);
    await assertDrawn(before, 1, 'after the resize');
    await assertStill('after the resize');
    await assertShown(1024, 768, ['special:Right'], 'unchanged-resized');

    before = await draws();
    await page.keyboard.press('q');
    await framesMore(page, 5);
    await assertDrawn(before, 5, 'while the head turns');
    await page.keyboard.press('w');
    await framesMore(page, 2);
    await assertStill('after w');
  } finally {
    await page.close();
  }
});

test('without a wall image the viewer ends at start-up, and the page says so', async () => {
  const server = await serve(siteCopy('no-wall', ['wall7.bmp']));
  try {
    const page = await openPage(suite.browser, server.url, 800, 600);
    try {
      const status = await pageStatus(page);
      assert.equal(status.state, 'failed');
      assert.equal(status.frames, 0);
      assert.match(status.text, /wall image .*could not be loaded/);
    } finally {
      await page.close();
    }
  } finally {
    server.stop();
  }
});

test('a 32-bit wall image chosen on the page ends the viewer at start-up, and the page says so',
     async () => {
  const page = await openPage(suite.browser, suite.site.url, 800, 600);
  try {
    const file = path.join(work, 'wall7.bmp');
    fs.writeFileSync(file, bmp(4, 4, 32, 4 * 4 * 4));
    await page.setInputFiles('#picker', file);
    await page.waitForFunction(() => window.robotPage.starts === 2 &&
                                     window.robotPage.state === 'failed');
    const status = await pageStatus(page);
    assert.equal(status.frames, 0);
    assert.match(status.text, /wall image .*could not be loaded/);
  } finally {
    await page.close();
  }
});

test('a dropped head.obj is what the page then shows, in the shipped room', async () => {
  const [width, height] = [800, 600];
  const model = octahedronObj();
  const data = path.join(work, 'dropped');
  fs.mkdirSync(data);
  fs.writeFileSync(path.join(data, 'head.obj'), model);
  fs.copyFileSync(path.join(dataDir, 'wall7.bmp'), path.join(data, 'wall7.bmp'));
  const [desktop] = desktopFrames(data, width, height, ['capture']);
  const [shipped] = desktopFrames(dataDir, width, height, ['capture']);
  assert.ok(differingPixels(desktop, shipped) > 1000, 'the model shows differently');

  const page = await openPage(suite.browser, suite.site.url, width, height);
  try {
    await dropFiles(page, { 'head.obj': model });
    await page.waitForFunction(() => window.robotPage.starts === 2 &&
                                     window.robotPage.frames >= 2);
    assertMatches(await pageFrame(page), desktop, 'dropped-model');
  } finally {
    await page.close();
  }
});

// Page errors of `page` from now on: their messages, in order.
function pageErrors(page) {
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  return errors;
}

// Waits until the page is running, has failed or ended, or has lost its context, and a second
// more; returns its status then, and asserts that no error was left uncaught meanwhile.
async function settled(page, errors) {
  await page.waitForFunction(
    () => window.robotPage && (window.robotPage.frames >= 2 ||
                               ['ended', 'failed', 'lost'].includes(window.robotPage.state)),
    null, { timeout: 60000 });
  await page.waitForTimeout(1000);
  assert.deepEqual(errors, [], 'no uncaught page error');
  return pageStatus(page);
}

// Whether the loading line is shown.
function loadingShown(page) {
  return page.$eval('#loading', (line) => !line.hidden);
}

// Ways a download fails, as playwright makes them, and the reason the page's line gives.
const downloadFailures = [
  { way: 'HTTP 404', reason: /the server answered 404 Not Found/,
    route: (route) => route.fulfill({ status: 404, contentType: 'text/html', body: 'Not found' }) },
  { way: 'an aborted connection', reason: /the connection failed/,
    route: (route) => route.abort('connectionreset') },
];
// What the page does without each file it downloads at its start.
const downloadCases = [
  // The program: nothing starts, and a line says which file and why.
  ...['robot.js', 'robot.wasm'].map((file) => ({
    file, state: 'failed',
    line: new RegExp(`^The viewer could not be started: ${file.replace('.', '\\.')} could not ` +
                     'be downloaded: .*Reloading the page may help\\.$'),
  })),
  // The head: the room without it, as the desktop program draws it without head.obj.
  { file: 'head.obj', state: 'running', withoutHead: true,
    line: /^The head \(head\.obj\) could not be downloaded: .*The room is shown without it/ },
  // The wall: the program ends at start-up, as on the desktop.
  { file: 'wall7.bmp', state: 'failed',
    line: new RegExp('^The viewer ended at start-up: the wall image \\(wall7\\.bmp\\) could ' +
                     'not be loaded \\(it could not be downloaded: .*Reload the page') },
];

for (const { file, state, withoutHead, line } of downloadCases) {
  for (const { way, reason, route } of downloadFailures) {
    test(`${file} not downloaded (${way}): its line, and the page goes on without errors`,
         async () => {
      const [width, height] = [800, 600];
      const page = await suite.browser.context.newPage();
      try {
        const errors = pageErrors(page);
        await page.route(`**/${file}`, route);
        await page.setViewportSize({ width, height });
        await page.goto(suite.site.url);
        const status = await settled(page, errors);
        assert.equal(status.state, state);
        assert.match(status.text, line);
        assert.match(status.text, reason);
        assert.equal(await loadingShown(page), false, 'the loading line is gone');
        if (withoutHead) {
          const data = path.join(work, 'no-head');
          if (!fs.existsSync(data)) {
            fs.mkdirSync(data);
            fs.copyFileSync(path.join(dataDir, 'wall7.bmp'), path.join(data, 'wall7.bmp'));
          }
          const [desktop] = desktopFrames(data, width, height, ['capture']);
          assert.equal(headPixels(desktop).length, 0, 'the desktop draws no head');
          const frame = await pageFrame(page);
          const { share } = compare(frame, desktop, levels);
          if (share > largestShare) {
            writePpm(path.join(outDir, `no-head-${file}-page.ppm`), frame);
          }
          assert.ok(share <= largestShare, `${(share * 100).toFixed(3)} % of pixels differ`);
        } else {
          assert.equal(status.frames, 0);
        }
      } finally {
        await page.close();
      }
    });
  }
}

// On a phone (3 device pixels per CSS pixel), a start that fails leaves no on-screen keys under
// its line, nor the note's button for them: there is no viewer to take their keys. Nothing of
// them can be seen, tapped, focused or found by a screen reader, and the line is in front of
// everything, within the screen. Without the wall image the viewer can start again (with a
// dropped one): the keys come back with it.
for (const file of ['robot.wasm', 'wall7.bmp']) {
  test(`on a 390 x 844 phone, ${file} not downloaded: its line, and no on-screen keys under it`,
       async () => {
    const [width, height] = [390, 844];
    const { line } = downloadCases.find((c) => c.file === file);
    const context = await suite.browser.browser.newContext({
      viewport: { width, height }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    const page = await context.newPage();
    try {
      const errors = pageErrors(page);
      await page.route(`**/${file}`, downloadFailures[0].route);
      await page.goto(suite.site.url);
      const status = await settled(page, errors);
      assert.deepEqual([status.state, status.frames], ['failed', 0]);
      assert.match(status.text, line);

      const offered = [...Object.keys(controlLabels).map(
        (key) => `#controls button[data-key="${key}"]`), '#toggle-controls'];
      // Nor does the note speak of keys.
      for (const selector of [...offered, '#note .for-keys', '#note .for-buttons']) {
        assert.equal(await page.isVisible(selector), false, `${selector} is not visible`);
        assert.equal(await page.locator(selector).boundingBox(), null, `${selector} takes no room`);
      }
      const focusable = await page.$$eval('#controls button, #toggle-controls', (buttons) =>
        buttons.filter((button) => {
          button.focus();
          return document.activeElement === button;
        }).map((button) => button.id || button.dataset.key));
      assert.deepEqual(focusable, []);
      // What a screen reader finds: the line, and the one button left (choosing files).
      const buttons = await page.getByRole('button').evaluateAll(
        (found) => found.map((button) => button.id));
      assert.deepEqual(buttons, ['choose']);
      assert.equal(await page.getByRole('status').filter({ hasText: line }).count(), 1);

      // The line lies within the screen, and nothing is in front of it.
      const box = await page.locator('#status').boundingBox();
      assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= width &&
                box.y + box.height <= height, `the line within the screen: ${JSON.stringify(box)}`);
      const points = [[0.5, 0.5], [0.02, 0.05], [0.98, 0.05], [0.02, 0.95], [0.98, 0.95]]
        .map(([x, y]) => [box.x + x * box.width, box.y + y * box.height]);
      const fronts = await page.evaluate((at) => at.map(([x, y]) => {
        const element = document.elementFromPoint(x, y);
        return element && element.closest('#status') ? 'status' : element && element.outerHTML;
      }), points);
      assert.deepEqual(fronts, points.map(() => 'status'));

      if (file === 'wall7.bmp') {
        await dropFiles(page, { 'wall7.bmp': fs.readFileSync(path.join(dataDir, 'wall7.bmp')) });
        await page.waitForFunction(() => window.robotPage.state === 'running' &&
                                         window.robotPage.frames >= 2);
        for (const selector of [...offered, '#note .for-buttons']) {
          assert.equal(await page.isVisible(selector), true, `${selector} is visible again`);
        }
      }
    } finally {
      await context.close();
    }
  });
}

// Other files served in place of the program's: the line says the file is not the program.
for (const [file, body, line] of [
  ['robot.js', '<!doctype html><title>Not here</title>', /robot\.js is not the viewer's program/],
  ['robot.wasm', '<!doctype html><title>Not here</title>',
   /robot\.wasm is not a program this browser can run/],
]) {
  test(`another file served as ${file}: its line, and no errors`, async () => {
    const page = await suite.browser.context.newPage();
    try {
      const errors = pageErrors(page);
      await page.route(`**/${file}`, (route) => route.fulfill({ contentType: 'text/html', body }));
      await page.goto(suite.site.url);
      const status = await settled(page, errors);
      assert.deepEqual([status.state, status.frames], ['failed', 0]);
      assert.match(status.text, /^The viewer could not be started: /);
      assert.match(status.text, line);
    } finally {
      await page.close();
    }
  });
}

test('without WebGL the page says that this browser cannot draw 3D here, and what helps, ' +
     'without errors', async () => {
  const browser = await launch(['--disable-webgl', '--disable-3d-apis']);
  try {
    const page = await browser.context.newPage();
    const errors = pageErrors(page);
    await page.goto(suite.site.url);
    const status = await settled(page, errors);
    assert.deepEqual([status.state, status.frames], ['failed', 0]);
    assert.match(status.text, /cannot draw 3D/);
    assert.match(status.text, /hardware acceleration.*another browser/);
    assert.equal(await loadingShown(page), false, 'the loading line is gone');
  } finally {
    await browser.close();
  }
});

// A lost WebGL context, with the shipped files and with a dropped model: the line, and at the
// restore the viewer starts again by itself with the same files.
for (const [name, dropped] of [['shipped files', null], ['a dropped model', octahedronObj()]]) {
  test(`a lost WebGL context is said, and at its restore the viewer starts again (${name})`,
       async () => {
    const [width, height] = [800, 600];
    const data = path.join(work, `lost-${dropped ? 'dropped' : 'shipped'}`);
    fs.mkdirSync(data);
    fs.copyFileSync(path.join(dataDir, 'wall7.bmp'), path.join(data, 'wall7.bmp'));
    fs.writeFileSync(path.join(data, 'head.obj'),
                     dropped || fs.readFileSync(path.join(dataDir, 'head.obj')));
    const [desktop] = desktopFrames(data, width, height, ['capture']);

    const page = await openPage(suite.browser, suite.site.url, width, height);
    try {
      const errors = pageErrors(page);
      if (dropped) {
        await dropFiles(page, { 'head.obj': dropped });
        await page.waitForFunction(() => window.robotPage.starts === 2 &&
                                         window.robotPage.frames >= 2);
      }
      const starts = (await pageStatus(page)).starts;
      await page.evaluate(() => {
        const gl = document.getElementById('viewer').getContext('webgl');
        window.contextLoss = gl.getExtension('WEBGL_lose_context');
        window.contextLoss.loseContext();
      });
      const lost = await settled(page, errors);
      assert.equal(lost.state, 'lost');
      assert.match(lost.text, /lost its WebGL context.*starts again by itself/);
      await page.waitForTimeout(300);
      assert.equal((await pageStatus(page)).frames, lost.frames, 'nothing is drawn meanwhile');

      await page.evaluate(() => {
        window.restoredAt = performance.now();
        window.contextLoss.restoreContext();
      });
      await page.waitForFunction((n) => window.robotPage.starts === n &&
                                        window.robotPage.frames >= 2, starts + 1);
      const ms = await page.evaluate(() => window.robotPage.firstFrameAt - window.restoredAt);
      console.log(`restored (${name}): first frame ${ms.toFixed(0)} ms after the restore`);
      assertMatches(await pageFrame(page), desktop, `restored-${dropped ? 'dropped' : 'shipped'}`);
      const status = await pageStatus(page);
      assert.deepEqual([status.state, status.text], ['running', '']);
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });
}

// Errors that nothing catches: the page's own (a thrown error, a rejected promise) get a line
// with their message; one of the program's (here its WebGL context failing at a call) ends the
// viewer, which a key starts again, and does not repeat at every frame.
for (const { origin, cause, line, state } of [
  { origin: 'a thrown error', line: /^Something went wrong in the page: made up by the test\./,
    state: 'running',
    cause: () => setTimeout(() => {
      throw new Error('made up by the test');
    }) },
  { origin: 'a rejected promise', line: /^Something went wrong in the page: made up by the test\./,
    state: 'running',
    cause: () => {
      Promise.reject(new Error('made up by the test'));
    } },
  { origin: 'the program', state: 'ended',
    line: /^The viewer stopped on an error: made up by the test\..*start it again/,
    cause: () => {
      document.getElementById('viewer').getContext('webgl').clear = () => {
        throw new Error('made up by the test');
      };
      // A frame that is the one on screen is not drawn again: this one is.
      window.robotPage.nextFrame();
    } },
]) {
  test(`an uncaught error of ${origin} gets a line with its message, once`, async () => {
    const page = await openPage(suite.browser, suite.site.url, 800, 600);
    try {
      const errors = pageErrors(page);
      await page.evaluate(cause);
      await page.waitForFunction(() => !document.getElementById('status').hidden);
      await page.waitForTimeout(1000);
      const status = await pageStatus(page);
      assert.equal(status.state, state);
      assert.match(status.text, line);
      assert.deepEqual(errors, ['made up by the test']);
      if (state === 'ended') {
        await page.keyboard.press('Enter');
        await page.waitForFunction(() => window.robotPage.starts === 2 &&
                                         window.robotPage.frames >= 2);
      }
    } finally {
      await page.close();
    }
  });
}

// The loading line on a slow link, served as it is (each file's size known) and compressed
// (sizes unknown: the bytes so far).
for (const { served, serveSite, count } of [
  { served: 'as it is', serveSite: () => suite.site,
    count: /^Loading the viewer: (\d+) KB of (\d+) KB$/ },
  { served: 'compressed', serveSite: () => serveCompressed(siteDir),
    count: /^Loading the viewer: (\d+) KB so far$/ },
]) {
  test(`on a slow link, the site served ${served}, the loading line counts the bytes from the ` +
       'first paint, until the first frame replaces it', async () => {
    // What the page downloads at its start: the program and the viewer's two files.
    const total = ['robot.js', 'robot.wasm', 'head.obj', 'wall7.bmp']
      .reduce((sum, file) => sum + fs.statSync(path.join(siteDir, file)).size, 0);
    const server = await serveSite();
    // A context of its own: nothing in the browser's cache.
    const context = await suite.browser.browser.newContext({ viewport: null });
    const page = await context.newPage();
    try {
      // Every state of the loading line, from the page's parsing on, with the frames drawn then.
      await page.addInitScript(() => {
        window.loadingSeen = [];
        document.addEventListener('DOMContentLoaded', () => {
          const line = document.getElementById('loading');
          const note = () => window.loadingSeen.push({
            text: line.textContent, shown: !line.hidden,
            frames: window.robotPage ? window.robotPage.frames : 0 });
          note();
          new MutationObserver(note).observe(line, { attributes: true, childList: true,
                                                     characterData: true, subtree: true });
        });
      });
      const cdp = await page.context().newCDPSession(page);
      await cdp.send('Network.enable');
      // 1 Mbit/s: the start's files take a few seconds.
      await cdp.send('Network.emulateNetworkConditions', {
        offline: false, latency: 50, downloadThroughput: 125000, uploadThroughput: 125000 });
      await page.goto(server.url);
      await waitForFrames(page, 2);
      await cdp.detach();
      const seen = await page.evaluate(() => window.loadingSeen);
      assert.deepEqual(seen[0], { text: 'Loading the viewer\u2026', shown: true, frames: 0 });
      const counts = seen.filter((entry) => entry.shown).slice(1).map((entry) => {
        assert.equal(entry.frames, 0, `"${entry.text}" shown before the first frame`);
        const match = count.exec(entry.text);
        assert.ok(match, entry.text);
        return match.slice(1).map(Number);
      });
      assert.ok(counts.length >= 3, `${counts.length} counts`);
      for (let i = 1; i < counts.length; i++) {
        assert.ok(counts[i][0] >= counts[i - 1][0], 'the count only grows');
      }
      // All of it, in the end (of all of it, when the sizes are known).
      const last = counts[counts.length - 1];
      assert.deepEqual(last, last.map(() => Math.round(total / 1024)));
      const end = seen[seen.length - 1];
      assert.deepEqual([end.shown, end.frames], [false, 1], 'the first frame took its place');
    } finally {
      await context.close();
      if (server !== suite.site) {
        server.stop();
      }
    }
  });
}

// The note as the page first paints it, at desktop and phone sizes: whole, where it stays. Its
// script comes late here (as on a slow link), so that the first paint is made before it runs.
for (const [device, options] of [
  ['a 1280 x 800 desktop', { viewport: { width: 1280, height: 800 } }],
  ['a 390 x 844 phone', { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2,
                          isMobile: true, hasTouch: true }],
]) {
  test(`on ${device} the first paint shows the note whole, where it stays: nothing moves, ` +
       'and nothing larger is painted after it', async () => {
    const context = await suite.browser.browser.newContext(options);
    const page = await context.newPage();
    try {
      await page.route(/\/page\.js$/, async (route) => {
        await new Promise((resolve) => setTimeout(resolve, 400));
        await route.continue();
      });
      await page.addInitScript(() => {
        window.paints = { largest: [], shifts: [] };
        new PerformanceObserver((list) => list.getEntries().forEach(
          (entry) => window.paints.largest.push(entry.startTime)))
          .observe({ type: 'largest-contentful-paint', buffered: true });
        new PerformanceObserver((list) => list.getEntries().forEach(
          (entry) => window.paints.shifts.push(entry.value)))
          .observe({ type: 'layout-shift', buffered: true });
      });
      await page.goto(suite.site.url);
      await waitForFrames(page, 2);
      const { largest, shifts, first } = await page.evaluate(() => ({
        ...window.paints,
        first: performance.getEntriesByName('first-contentful-paint')[0].startTime,
      }));
      assert.deepEqual(shifts, [], 'layout shifts');
      assert.deepEqual(largest, [first], 'the largest paints, against the first paint');
    } finally {
      await context.close();
    }
  });
}

// axe-core's checks (WCAG and best practice) at desktop and phone sizes, with the on-screen
// controls shown and hidden: none fails.
for (const [device, open] of [
  ['a 1280 x 1024 desktop', () => openPage(suite.browser, suite.site.url, 1280, 1024)],
  ['a 390 x 844 phone', () => openPhonePage(suite.browser, suite.site.url, 390, 844)],
]) {
  test(`axe-core finds nothing to fix on ${device}, with the controls shown and hidden`,
       async () => {
    const page = await open();
    try {
      const controlsShown = () => page.$eval('#controls', (controls) => !controls.hidden);
      for (let toggled = 0; toggled < 2; toggled++) {
        const shown = await controlsShown();
        const { violations } = await new AxeBuilder({ page }).analyze();
        assert.deepEqual(violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target)}`), [],
                         `controls ${shown ? 'shown' : 'hidden'}`);
        await page.$eval('#toggle-controls', (button) => button.click());
        assert.equal(await controlsShown(), !shown);
      }
      // Search engines' description of the page (which axe does not check).
      const description = await page.$$eval('meta[name="description"]',
                                            (metas) => metas.map((meta) => meta.content));
      assert.equal(description.length, 1);
      assert.ok(description[0].length > 50, description[0]);
    } finally {
      await page.close();
    }
  });
}
