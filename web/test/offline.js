// The page without the network, after one visit: what every engine that keeps service workers
// is held to. The checks drive the page through `driver`, { evaluate(fn, arg), reload() }: a
// playwright or puppeteer page is one as it is (their evaluate(fn, arg) awaits fn's promise), a
// WebDriver session one through a small adapter. `site` is the server, { stop(), start() }.
'use strict';

const assert = require('node:assert/strict');

const { nextFrame } = require('./harness.js');
const { flipRows, compare, levels, largestShare } = require('./frames.js');

// Resolves once `condition` (run on the page, given `arg`) is true; fails after `seconds`.
async function until(driver, condition, arg, what, seconds = 60) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    let done = false;
    try {
      done = await driver.evaluate(condition, arg);
    } catch (error) {
      // The page is being replaced (a reload): asked again.
    }
    if (done) {
      return;
    }
    assert.ok(Date.now() < deadline, `${what}, within ${seconds} s`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// Waits until the site's service worker controls the page and has kept the viewer's files.
async function untilKept(driver) {
  await until(driver, () => Boolean(navigator.serviceWorker && navigator.serviceWorker.controller),
              null, 'a service worker controls the page');
}

// Waits until the viewer has drawn `count` frames since its start, or has ended or failed.
function untilDrawn(driver, count = 2) {
  return until(driver, (n) => Boolean(window.robotPage) &&
                 (window.robotPage.frames >= n ||
                  ['ended', 'failed'].includes(window.robotPage.state)),
               count, `${count} frames drawn`);
}

// The page's state and its status line ('' when hidden).
function pageStatus(driver) {
  return driver.evaluate(() => ({
    state: window.robotPage.state,
    text: document.getElementById('status').hidden ? ''
                                                   : document.getElementById('status').textContent,
  }));
}

// After one visit (the page open at the site, its viewer drawn), with the server stopped: a
// reload starts the viewer, whose first frame is `desktop` (top row first) within the page's
// tolerance, and the page says no failure. The server is started again at the end. Returns the
// share of pixels that differ.
async function assertStartsOffline(driver, site, desktop) {
  await untilKept(driver);
  await site.stop();
  try {
    await driver.reload();
    await untilDrawn(driver);
    const status = await pageStatus(driver);
    assert.deepEqual(status, { state: 'running', text: '' }, 'the viewer runs and says nothing');
    const frame = flipRows(await nextFrame(driver));
    const { share } = compare(frame, desktop, levels);
    assert.ok(share <= largestShare,
              `offline start: ${(share * 100).toFixed(3)} % of pixels differ by more than ` +
              `${levels} levels`);
    return share;
  } finally {
    await site.start();
  }
}

module.exports = { until, untilKept, untilDrawn, pageStatus, assertStartsOffline };
