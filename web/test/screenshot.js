// Takes the README's pictures of the page in headless Chromium: at 1280 x 1024, the head turned a
// little and the page's note shown as the mouse moves; or, with --phone, as a phone of 390 x 844
// CSS pixels shows it (touch, 2 device pixels per CSS pixel; the picture in CSS pixels), the
// head moved back a unit by a tap on its on-screen control, and the note shown by a touch.
// Usage (environment as for the browser tests): node web/test/screenshot.js [--phone] OUT.png
'use strict';

const { serve, launch, openPage, openPhonePage, waitForFrames } = require('./harness.js');

async function framesMore(page, count) {
  await waitForFrames(page, (await page.evaluate(() => window.robotPage.frames)) + count);
}

async function desktop(browser, url, out) {
  const page = await openPage(browser, url, 1280, 1024);
  await page.keyboard.press('e');
  await page.keyboard.press('a');
  await framesMore(page, 4);
  await page.keyboard.press('w');
  await page.keyboard.press('s');
  await page.mouse.move(640, 500);
  await page.mouse.move(650, 510);
  // The note's fade-in.
  await page.waitForTimeout(1000);
  await page.screenshot({ path: out });
}

async function phone(browser, url, out) {
  const page = await openPhonePage(browser, url, 390, 844);
  const tap = (key) => page.locator(`#controls button[data-key="${key}"]`).tap();
  await tap('ArrowUp');
  // A touch on the view brings the note back; then its fade-in.
  await page.tap('#viewer', { position: { x: 40, y: 120 } });
  await page.waitForTimeout(1000);
  await page.screenshot({ path: out, scale: 'css' });
}

async function main() {
  const phoneShot = process.argv.includes('--phone');
  const out = process.argv[process.argv.length - 1];
  const site = await serve(process.env.ROBOT_WEB_DIR);
  const browser = await launch();
  try {
    await (phoneShot ? phone : desktop)(browser, site.url, out);
  } finally {
    await browser.close();
    site.stop();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
