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

const { browserSuite, serve, openPage, openPhonePage, waitForFrames, nextFrame, decodePng,
        dropFiles } = require('./harness.js');
const { readPpm, writePpm, flipRows, compare, levels, largestShare } =
  require('./frames.js');

const siteDir = process.env.ROBOT_WEB_DIR;
const referenceBinary = process.env.ROBOT_REFERENCE;
const dataDir = process.env.ROBOT_DATA_DIR;

// Degrees that a turning axis advances per drawn frame, as the program's keys are documented.
const degreesPerFrame = 5;
// Every file of the site, and nothing else: what a web server must serve for the page.
const siteFiles = ['index.html', 'page.js', 'controls.js', 'page.css', 'robot.js', 'robot.wasm',
                   'head.obj', 'wall7.bmp', 'favicon.ico', 'convert.js', 'convert_worker.js',
                   'convert_run.js', 'robot-import.js', 'robot-import.wasm'];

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

// The head's pixels in a desktop frame: lit green, clearly greener than red or blue (the room
// is grey stone, the background dark blue).
function headPixels(frame) {
  const pixels = [];
  for (let i = 0; i < frame.rgb.length; i += 3) {
    const [r, g, b] = [frame.rgb[i], frame.rgb[i + 1], frame.rgb[i + 2]];
    if (g > 10 && g > 2 * r && g > 2 * b) {
      pixels.push(i);
    }
  }
  return pixels;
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

async function pageStatus(page) {
  return page.evaluate(() => ({
    state: window.robotPage.state,
    frames: window.robotPage.frames,
    starts: window.robotPage.starts,
    text: document.getElementById('status').hidden ? ''
                                                   : document.getElementById('status').textContent,
  }));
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
    // after it was chosen.
    const large = path.join(work, `large-${width}.obj`);
    fs.closeSync(fs.openSync(large, 'w'));
    fs.truncateSync(large, 3 * 1024 ** 3);
    const cases = [
      { name: path.basename(large), reason: /too large/,
        give: (page) => page.setInputFiles('#picker', large) },
      { name: `removed-${width}.obj`, reason: /no longer there/,
        give: async (page) => {
          const file = path.join(work, `removed-${width}.obj`);
          fs.writeFileSync(file, octahedronObj());
          const input = await page.evaluateHandle(() => {
            const element = document.createElement('input');
            element.type = 'file';
            return element;
          });
          await input.setInputFiles(file);
          fs.rmSync(file);
          const transfer = await input.evaluateHandle((element) => {
            const data = new DataTransfer();
            data.items.add(element.files[0]);
            return data;
          });
          await page.dispatchEvent('#viewer', 'drop', { dataTransfer: transfer });
        } },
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
    } finally {
      await page.close();
      fs.rmSync(large);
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
